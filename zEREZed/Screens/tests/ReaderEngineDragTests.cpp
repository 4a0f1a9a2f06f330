// Dragging a page on the real web engine as a person does: a finger on a touch screen moves
// the page (and flings it on), and the reading surface hears a drag begin, end and settle;
// the mouse, dragged over text, selects it and scrolls nothing.
#include "EngineSupport.h"
#include "TouchSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/ScrollScrubber.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

using namespace zEREZed;
using ReadingSurface::waitUntil;

namespace {

// One chapter of many screens down, whose first paragraph holds a word to pick.
testbooks::BookFiles dragTestBook() {
    testbooks::BookFiles files;
    QString body = QStringLiteral("<p>The <span id=\"word\">lighthouse</span> keeper slept.</p>");
    for (int line = 1; line <= 80; ++line) {
        body += QStringLiteral("<p>Line %1 of the first chapter, long enough to wrap.</p>").arg(line);
    }
    files.manifest = QStringLiteral(
        "<item id=\"c1\" href=\"Text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    files.spine = QStringLiteral("<itemref idref=\"c1\"/>");
    files.extra.insert(QStringLiteral("OEBPS/Text/c1.xhtml"),
                       (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head><body>") +
                        body + QStringLiteral("</body></html>"))
                           .toUtf8());
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"),
                       testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol><li>"
                                                             "<a href=\"Text/c1.xhtml\">One</a></li></ol></nav>")));
    return files;
}

// The book read sideways between chapters and down each (the mode that keeps each page's
// offset) in a 360 × 480 window, its page drawn and taking input.
class DragOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("drag"));
        configuration->scrollDirection = ScrollDirection::horizontalWithVerticalContent;
        configuration->canChangeScrollDirection = false;
        configuration->shouldHideNavigationOnTap = false; // a drag then leaves the bars alone
        configuration->loadSavedPositionForCurrentBook = false;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Drag.epub"),
                                                                                  dragTestBook().files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && cell->page()->status.value() == EPUBPageView::Status::loaded && engine() &&
                   engine()->contentSize().height() > 3 * engine()->boundsSize().height();
        }));
        drawn();
    }

    void TearDown() override {
        window.reset();
        container.reset();
    }

    EngineWebView* engine() const { return ReadingSurface::shownEngine(*center); }
    // The engine's own widget, which takes the page's input.
    QWidget* surface() const {
        QWidget* proxy = engine()->view().focusProxy();
        return proxy ? proxy : engine()->webView();
    }
    double offset() const { return engine()->contentOffset().y(); }
    // The page's offset the reader keeps for it (-1: none).
    double keptOffset() const { return center->storedScrollPosition(0).value_or(QPointF(0, -1)).y(); }
    void drawn() const { Platform::blockingWait(engine()->view().frameDrawn()); }
    QString selectedText() const {
        return Platform::blockingWait(engine()->evaluate(QStringLiteral("String(getSelectedText())"))).toString();
    }
    QPointF wordCentre() const {
        const QVariantList centre = Platform::blockingWait(engine()->evaluate(QStringLiteral(
                                                               "(function () { var r = document.getElementById('word')"
                                                               ".getBoundingClientRect();"
                                                               " return [r.left + r.width / 2, r.top + r.height / 2]; })()")))
                                        .toList();
        return centre.size() == 2 ? QPointF(centre[0].toDouble(), centre[1].toDouble()) : QPointF();
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) const {
        QMouseEvent event(type, at, surface()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(surface(), &event);
    }
    // The word picked with a double click (as widgets get one) and the menu opened on it with a
    // right click: the edit menu is up over a real selection.
    void showMenuOnAWord() const {
        const QPointF word = wordCentre();
        ASSERT_FALSE(word.isNull());
        mouse(QEvent::MouseButtonPress, word, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, word, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, word, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(waitUntil([&] { return selectedText() == QLatin1String("lighthouse"); }));
        mouse(QEvent::MouseButtonPress, word, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, word, Qt::RightButton, Qt::NoButton);
        ASSERT_TRUE(waitUntil([&] { return engine()->isMenuVisible(); }));
    }

    static QPointingDevice* touchScreen() { return ReadingSurface::Finger::touchScreen(); }
    void touch(QEvent::Type type, QPointF at, int after = 16) {
        if (!finger || finger->first != surface()) {
            finger.emplace(surface(), ReadingSurface::Finger(surface()));
        }
        finger->second.touch(type, at, after);
    }
    // The finger put down and moved up the page `steps` times `length` pixels, each step once
    // the page has followed the one before (a finger moves on as it sees the page move); where
    // it is. The engine may keep a move until it next draws the page, so the finger looks at
    // drawn frames. Should the engine still stop following a finger (on a loaded machine it
    // has given a touch sequence up), the finger is lifted, as a person would, and once the
    // page has run out whatever it was thrown, and the reader counts it at rest, the drag
    // starts again.
    QPointF dragUp(int steps, double length = 40) {
        for (int attempt = 1;; ++attempt) {
            QPointF at(180, 420);
            touch(QEvent::TouchBegin, at);
            bool followed = true;
            for (int step = 0; step < steps && followed; ++step) {
                const double before = offset();
                at.ry() -= length;
                touch(QEvent::TouchUpdate, at);
                followed = waitUntil(
                    [&] {
                        drawn();
                        return offset() > before;
                    },
                    std::chrono::seconds(20));
            }
            if (followed) {
                return at;
            }
            if (attempt == 6) {
                ADD_FAILURE() << "the page did not follow the finger in six drags";
                return at;
            }
            std::cerr << "the page stopped following the finger: lifted, to drag again\n";
            touch(QEvent::TouchEnd, at);
            stillOffset();
            if (clock) {
                clock->advance(settled);
            }
            EXPECT_TRUE(waitUntil([&] { return !center->isScrolling(); }));
        }
    }
    // The offset once the engine has shown it over three drawn frames.
    double stillOffset() const {
        double last = -1;
        int same = 0;
        waitUntil([&] {
            drawn();
            const double now = offset();
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3;
        });
        return last;
    }

    // Set by a test that runs the product's waits on a test clock, before the reader opens.
    std::optional<ReadingSurface::EngineClock> clock;
    // Long enough for any drag, fling and pause of it to have ended and its offset to be kept.
    static constexpr std::chrono::milliseconds settled = Platform::Web::ScrollGestures::flickRest +
                                                        Platform::Web::ScrollGestures::coastRest +
                                                        ReadingSurface::waits::storedOffset;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ContentViewController> center;
    std::optional<std::pair<QWidget*, ReadingSurface::Finger>> finger;
};

// A word picked and its menu up: a finger put on the page to drag it closes the menu, as a
// desktop pop-up does, and the pop-up takes that touch for itself: the page stays, no drag
// begins, the word stays picked.
TEST_F(DragOnTheEngine, AFingerOnThePageClosesTheMenuOfAPickedWord) {
    showMenuOnAWord();
    QTest::touchEvent(surface(), touchScreen()).press(0, QPoint(180, 420), surface());
    QTest::touchEvent(surface(), touchScreen()).move(0, QPoint(180, 300), surface());
    QTest::touchEvent(surface(), touchScreen()).release(0, QPoint(180, 300), surface());
    ASSERT_TRUE(waitUntil([&] { return !engine()->isMenuVisible(); }));
    EXPECT_EQ(stillOffset(), 0);
    EXPECT_FALSE(center->isScrolling());
    EXPECT_FALSE(center->recentlyScrolled());
    EXPECT_EQ(selectedText(), QStringLiteral("lighthouse"));
}

// The product's waits on a test clock: the reading surface's rests end only as the test says.
class DragOnTheEngineOnTestTime : public DragOnTheEngine {
protected:
    void SetUp() override {
        clock.emplace();
        DragOnTheEngine::SetUp();
    }
};

// A finger drags the page up and lifts while it moves: the drag's start clears the menu's
// state and starts the scrolling; the page flings on and, once it rests, the scrolling ends,
// and 0.2 s later the page keeps the offset it stopped at and the scrubber measures from there.
TEST_F(DragOnTheEngineOnTestTime, AFlungTouchDragSettlesWhereThePageStops) {
    const auto scrubber = std::dynamic_pointer_cast<ScrollScrubber>(center->scrollScrubber());
    ASSERT_NE(scrubber, nullptr);
    engine()->setIsShare(true); // as when the menu showed a highlight's actions
    const QPointF at = dragUp(6);
    EXPECT_TRUE(center->isScrolling());
    EXPECT_TRUE(center->recentlyScrolled());
    EXPECT_FALSE(engine()->isShare());
    const double lifted = offset();
    clock->mark();
    touch(QEvent::TouchEnd, at);
    EXPECT_TRUE(center->isScrolling()) << "the page still moves after the finger";

    const double rested = stillOffset();
    EXPECT_GT(rested, lifted) << "the engine flung the page on";
    EXPECT_TRUE(center->isScrolling());
    clock->advanceTo(Platform::Web::ScrollGestures::scrollRest);
    EXPECT_FALSE(center->isScrolling());
    EXPECT_EQ(center->pageScrollDirection(), ScrollScrubberDirection::left); // onwards
    EXPECT_TRUE(scrubber->visible()); // measured from where the drag began: more than a fifth of a screen
    clock->advanceTo(Platform::Web::ScrollGestures::scrollRest + ReadingSurface::waits::storedOffset);
    EXPECT_DOUBLE_EQ(keptOffset(), rested);
    EXPECT_EQ(scrubber->scrollStart(), rested);
    EXPECT_EQ(scrubber->scrollDelta(), 0.0);
    const auto recently = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(center->recentlyScrolledDelay()));
    clock->advanceTo(recently - std::chrono::milliseconds(1));
    EXPECT_TRUE(center->recentlyScrolled());
    clock->advanceTo(recently); // two seconds after the drag
    EXPECT_FALSE(center->recentlyScrolled());
}

// A finger that drags the page and holds it still before lifting: the page stays where the
// finger left it, the scrolling ends with the drag, and the page's offset is kept, however
// far apart the drag's moves were.
struct HeldDrag {
    const char* name;
    int steps;
    double length;
};

class HeldDragOnTheEngine : public DragOnTheEngine, public ::testing::WithParamInterface<HeldDrag> {};

TEST_P(HeldDragOnTheEngine, ATouchDragHeldStillEndsTheScrollingAsTheFingerLifts) {
    const QPointF at = dragUp(GetParam().steps, GetParam().length);
    ASSERT_TRUE(center->isScrolling());
    const double held = stillOffset();
    // Held for a good while, by the engine's reckoning (the finger's times) and by the
    // reading surface's (a page still for longer than its rest).
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(waitUntil([&] { return still.elapsed() > 4 * Platform::Web::ScrollGestures::scrollRest.count(); }));
    touch(QEvent::TouchEnd, at, 1000);
    EXPECT_FALSE(center->isScrolling());
    EXPECT_TRUE(center->recentlyScrolled());
    EXPECT_DOUBLE_EQ(keptOffset(), held);

    EXPECT_EQ(stillOffset(), held);
    EXPECT_FALSE(center->isScrolling());
    EXPECT_DOUBLE_EQ(keptOffset(), held);
    EXPECT_TRUE(waitUntil([&] { return !center->recentlyScrolled(); }));
}

INSTANTIATE_TEST_SUITE_P(Drags, HeldDragOnTheEngine,
                         ::testing::Values(HeldDrag{"InShortMoves", 4, 40},
                                           // Each move further than the reader takes for a
                                           // page's own movement, as a loaded engine shows a drag.
                                           HeldDrag{"InLongMoves", 3, 130}),
                         [](const ::testing::TestParamInfo<HeldDrag>& info) { return std::string(info.param.name); });

// A finger lifted quickly after a drag whose page a busy engine showed still for longer than
// its rest: the drag ends there, still; the fling the engine shows after it is a drag of its
// own that settles where the page stops, its offset kept.
TEST_F(DragOnTheEngineOnTestTime, AFlingShownOnlyAfterTheDragEndedStillSettlesWhereThePageStops) {
    const QPointF at = dragUp(3);
    const double held = stillOffset();
    clock->mark();
    clock->advanceTo(Platform::Web::ScrollGestures::scrollRest); // the page still, by the reader's reckoning
    ASSERT_TRUE(center->isScrolling());
    touch(QEvent::TouchEnd, at); // by the finger's times, still moving as it lifts: the engine flings
    EXPECT_FALSE(center->isScrolling());

    ASSERT_TRUE(waitUntil([&] { return offset() > held; }));
    EXPECT_TRUE(center->isScrolling()) << "the page moves on after the finger";
    const double rested = stillOffset();
    EXPECT_TRUE(center->isScrolling());
    clock->advance(Platform::Web::ScrollGestures::scrollRest);
    EXPECT_FALSE(center->isScrolling());
    clock->advance(ReadingSurface::waits::storedOffset);
    EXPECT_DOUBLE_EQ(keptOffset(), rested);
}

// A quick flick reaches the engine whole (finger down, away and up) before the page shows any
// of it: the movement that follows is still the flick's drag, which settles as any other.
TEST_F(DragOnTheEngineOnTestTime, AFlickThePageShowsOnlyOnceTheFingerIsUpIsStillADrag) {
    QPointF at(180, 420);
    clock->mark();
    touch(QEvent::TouchBegin, at);
    for (int step = 0; step < 5; ++step) {
        at.ry() -= 40;
        touch(QEvent::TouchUpdate, at, 8);
    }
    touch(QEvent::TouchEnd, at, 8);
    ASSERT_EQ(offset(), 0) << "the page moved before the finger was up";

    ASSERT_TRUE(waitUntil([&] { return offset() > 0; }));
    EXPECT_TRUE(center->isScrolling());
    EXPECT_TRUE(center->recentlyScrolled());
    const double rested = stillOffset();
    clock->advanceTo(Platform::Web::ScrollGestures::scrollRest);
    EXPECT_FALSE(center->isScrolling());
    clock->advanceTo(Platform::Web::ScrollGestures::scrollRest + ReadingSurface::waits::storedOffset);
    EXPECT_DOUBLE_EQ(keptOffset(), rested);
}

// The mouse dragged over text selects it, as on any desktop: the page does not move, no drag
// begins, and the menu opened on the selection stays up. (The reader shows the page without a
// scroll bar, so there is none for the mouse to drag.)
TEST_F(DragOnTheEngine, AMouseDragOverTextSelectsItAndScrollsNothing) {
    EXPECT_EQ(Platform::blockingWait(engine()->evaluate(
                                         QStringLiteral("window.innerWidth - document.documentElement.clientWidth")))
                  .toInt(),
              0)
        << "the page shows a scroll bar";

    const QPointF word = wordCentre();
    ASSERT_FALSE(word.isNull());
    const QPointF from(4, word.y()); // before "The"
    const QPointF to(120, word.y() + 60); // into the lines below
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 8; ++step) {
        mouse(QEvent::MouseMove, from + (to - from) * step / 8.0, Qt::NoButton, Qt::LeftButton);
        drawn();
    }
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return selectedText().startsWith(QLatin1String("The lighthouse keeper slept.")); }))
        << selectedText().toStdString();
    EXPECT_TRUE(selectedText().contains(QLatin1String("Line 1 of"))) << selectedText().toStdString();
    EXPECT_EQ(stillOffset(), 0);
    EXPECT_FALSE(center->isScrolling());
    EXPECT_FALSE(center->recentlyScrolled());

    mouse(QEvent::MouseButtonPress, word, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, word, Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return engine()->isMenuVisible(); }));
    // Past every rest a drag could have left behind.
    QElapsedTimer after;
    after.start();
    ASSERT_TRUE(waitUntil([&] { return after.elapsed() > 2 * Platform::Web::ScrollGestures::flickRest.count(); }));
    EXPECT_TRUE(engine()->isMenuVisible());
    EXPECT_FALSE(center->recentlyScrolled());
    EXPECT_TRUE(selectedText().startsWith(QLatin1String("The lighthouse keeper slept.")));
}

} // namespace
