// The reader on the real web engine, driven as a person at a desktop does: keys pressed and
// clicks made on its window.
#include "EngineSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/FontsMenu.h>

#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace zEREZed;
using ReadingSurface::waitUntil;

namespace {

using namespace std::chrono_literals;

// A book of three chapters, each several screens long, read in `direction`.
testbooks::BookFiles longChaptersBook(const QString& direction) {
    QStringList bodies;
    for (int n = 1; n <= 3; ++n) {
        QString body;
        // A note's mark on the first line, as a book of poems has: a link.
        body += QStringLiteral("<p>Chapter %1, line 1.<a href=\"#last\">*</a></p>").arg(n);
        for (int line = 2; line <= 60; ++line) {
            body += QStringLiteral("<p id=\"%3\">Chapter %1, line %2.</p>")
                        .arg(n)
                        .arg(line)
                        .arg(line == 60 ? QStringLiteral("last") : QStringLiteral("l%1").arg(line));
        }
        bodies.append(body);
    }
    testbooks::BookFiles files;
    files.spineAttributes = QStringLiteral("page-progression-direction=\"%1\"").arg(direction);
    files.addChapters(bodies);
    return files;
}

// The reader of a book in a window of its own, on the engine; no fade, retry or speech.
class ReaderInput : public ::testing::Test {
protected:
    void open(const QString& direction, bool barsOnTap = false) {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("input"));
        configuration->loadSavedPositionForCurrentBook = false;
        configuration->shouldHideNavigationOnTap = barsOnTap;
        const auto files = longChaptersBook(direction);
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Input.epub"), files.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(shows(1));
    }

    void TearDown() override {
        window.reset();
        container.reset();
    }

    EngineWebView* engine() const { return ReadingSurface::shownEngine(*center); }
    // Where keys and clicks land once a person has clicked the page: the engine's own widget.
    QWidget* pageWidget() const { return ReadingSurface::shownPageWidget(*center, window.get()); }
    double offset() const { return engine() ? engine()->contentOffset().y() : -1; }
    double lastOffset() const {
        return engine() ? engine()->contentSize().height() - engine()->boundsSize().height() : -1;
    }
    // Page `number` loaded and laid out on screen.
    bool shows(int number) const {
        return waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded && engine() &&
                   engine()->contentSize().height() > 3 * engine()->boundsSize().height();
        });
    }
    bool at(int number, double place) const {
        return waitUntil([&] { return center->currentPageNumber() == number && std::abs(offset() - place) <= 1; });
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ReadingSurface::pressKey(pageWidget(), *center, clock, key, modifiers);
    }
    // The menu presented over the reader, if any.
    std::shared_ptr<Platform::UIViewController> presented() const {
        for (const Platform::UIViewController* owner : {static_cast<Platform::UIViewController*>(center.get()),
                                                        static_cast<Platform::UIViewController*>(container.get())}) {
            if (auto menu = owner->presentedViewController()) {
                return menu;
            }
        }
        return nullptr;
    }

    // The product's waits run on it; the engine's work in real time.
    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
};

// Keys move a screenful through a chapter and on to the next, back again, to a chapter's
// start and end and on to the book's, the arrows following the book's direction.
TEST_F(ReaderInput, KeysMoveThroughPagesAndChaptersInTheBooksDirection) {
    for (const QString& direction : {QStringLiteral("ltr"), QStringLiteral("rtl")}) {
        SCOPED_TRACE(direction.toStdString());
        open(direction);
        const int onwards = direction == QStringLiteral("rtl") ? Qt::Key_Left : Qt::Key_Right;
        const int back = direction == QStringLiteral("rtl") ? Qt::Key_Right : Qt::Key_Left;
        const double screenful = engine()->boundsSize().height() - center->pageIndicator()->height();

        press(Qt::Key_PageDown);
        ASSERT_TRUE(at(1, screenful));
        press(Qt::Key_Space);
        ASSERT_TRUE(at(1, 2 * screenful));
        press(Qt::Key_Space, Qt::ShiftModifier);
        ASSERT_TRUE(at(1, screenful));
        press(onwards);
        ASSERT_TRUE(at(1, 2 * screenful));
        press(back);
        ASSERT_TRUE(at(1, screenful));
        press(Qt::Key_PageUp);
        ASSERT_TRUE(at(1, 0));
        press(Qt::Key_End);
        ASSERT_TRUE(at(1, lastOffset()));
        // At the end of a chapter the next one starts.
        press(onwards);
        ASSERT_TRUE(shows(2));
        ASSERT_TRUE(at(2, 0));
        // At the start of a chapter the one before shows its end.
        press(back);
        ASSERT_TRUE(shows(1));
        ASSERT_TRUE(at(1, lastOffset()));
        press(onwards);
        ASSERT_TRUE(shows(2));
        ASSERT_TRUE(at(2, 0));
        press(Qt::Key_PageDown);
        ASSERT_TRUE(at(2, screenful));
        press(Qt::Key_Home);
        ASSERT_TRUE(at(2, 0));
        press(Qt::Key_End);
        ASSERT_TRUE(at(2, lastOffset()));
        press(Qt::Key_End); // already there: the book's last chapter
        ASSERT_TRUE(shows(3));
        press(Qt::Key_Home); // at its start: the book's first
        ASSERT_TRUE(shows(1));
        ASSERT_TRUE(at(1, 0));
        TearDown();
    }
}

// A key waits for the page shown to load for no longer than a page may take to render: the
// page of another chapter loaded into the cell shown meanwhile never is the page the key waits
// for, and the key then moves through what is shown.
TEST_F(ReaderInput, AKeyWaitsForThePageNoLongerThanItsRenderingTime) {
    using namespace std::chrono_literals;
    open(QStringLiteral("ltr"));
    constexpr auto renderingTime = 2s;
    reader->configuration()->asyncRenderingTimeoutInterval = 2.0;
    const double screenful = engine()->boundsSize().height() - center->pageIndicator()->height();
    const std::shared_ptr<PageCell> cell = center->currentPageCell();
    const std::shared_ptr<EPUBPageView> page = cell->page();
    clock.mark();
    const ePUB::ResourcePtr second = reader->book()->spineResource(1);
    auto replace = [cell, second, reader = reader]() { return cell->loadPage(second, 2, reader); };
    const auto replaced = Platform::Task<void>::on(Platform::MainActor::shared(), replace);
    ASSERT_TRUE(waitUntil([&] { return page->status.value() == EPUBPageView::Status::loading; }));
    QTest::keyClick(pageWidget(), Qt::Key_PageDown);
    ASSERT_TRUE(center->isMovingByKey());
    ASSERT_TRUE(waitUntil([&] {
        return page->status.value() == EPUBPageView::Status::loaded && page->pageNumber() == 2 && engine() &&
               engine()->contentSize().height() > 3 * engine()->boundsSize().height();
    }));
    ASSERT_TRUE(clock.waitUntilDue(renderingTime)) << "the key's wait has no end";
    clock.advanceTo(renderingTime - 1ms);
    EXPECT_TRUE(center->isMovingByKey());
    EXPECT_EQ(offset(), 0);
    clock.advanceTo(renderingTime);
    ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); }));
    EXPECT_TRUE(at(1, screenful)) << "a screenful down the page shown: " << offset();
}

// The wheel turned on past a chapter's end starts the next one, and turned back at its start
// shows the previous one's end; notches that come while the reader turns the page are dropped.
TEST_F(ReaderInput, TheWheelGoesOnAcrossAChaptersEndsAndBack) {
    open(QStringLiteral("ltr"));
    const auto wheel = [&](int delta) {
        QWidget* target = pageWidget();
        QWheelEvent turn(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &turn);
    };
    // A notch, and another as a person turns on; the page turn takes 0.3 s on the test clock.
    const auto turnWheelPastTheEnd = [&](int delta) {
        wheel(delta);
        ASSERT_TRUE(waitUntil([] { return Platform::runningAnimationCount() > 0; })); // the page turn has begun
        wheel(delta); // dropped: the reader is turning the page
        clock.advance(ReadingSurface::waits::pageTurn);
    };
    press(Qt::Key_End);
    ASSERT_TRUE(at(1, lastOffset()));
    turnWheelPastTheEnd(-120);
    ASSERT_TRUE(shows(2));
    ASSERT_TRUE(at(2, 0));
    turnWheelPastTheEnd(120);
    ASSERT_TRUE(shows(1));
    EXPECT_TRUE(at(1, lastOffset())) << offset();
}

// Escape closes a menu presented over the reader, and the keys move the page only once it
// has gone; Ctrl+W closes the reader, keeping its page.
TEST_F(ReaderInput, EscapeClosesAMenuAndCtrlWClosesTheReader) {
    open(QStringLiteral("ltr"));
    center->presentFontsMenu();
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<FontsMenu*>(presented().get()); }));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !presented(); }));
    EXPECT_EQ(offset(), 0) << "a key moved the page under the menu";

    QTest::keyClick(window.get(), Qt::Key_PageDown);
    const double place = engine()->boundsSize().height() - center->pageIndicator()->height();
    ASSERT_TRUE(at(1, place));
    const auto listener = std::make_shared<ReadingSurface::CloseListener>();
    reader->setDelegate(listener);
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return listener->closed; }));
    // Saved in a task of the main actor that the close starts.
    const auto saved = [&] { return reader->savedPositionForCurrentBook().value_or(QVariantMap()); };
    EXPECT_TRUE(waitUntil([&] { return std::abs(saved().value(QStringLiteral("pageOffsetY")).toDouble() - place) <= 1; }))
        << saved().value(QStringLiteral("pageOffsetY")).toDouble();
    EXPECT_EQ(saved().value(QStringLiteral("pageNumber")).toInt(), 1);
}

// The fonts menu opened with its button and closed with Escape, reading down and then
// sideways (chosen in the menu with the mouse), leaves the page where it was: the keyboard
// focus the menu had goes back to the page as a whole, not to the chapter's first link, which
// the engine would scroll to.
TEST_F(ReaderInput, ClosingTheFontsMenuWithEscapeLeavesThePageWhereItWas) {
    open(QStringLiteral("ltr"));
    QApplication::setActiveWindow(window.get());
    press(Qt::Key_PageDown);
    clock.advance(5s); // the rests after the move
    const auto openMenu = [&]() -> std::shared_ptr<FontsMenu> {
        QWidget* button = center->navigationItem().rightBarButtonItems().back()->view();
        EXPECT_NE(button, nullptr);
        if (!button) {
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        std::shared_ptr<FontsMenu> menu;
        EXPECT_TRUE(waitUntil([&] { return (menu = std::dynamic_pointer_cast<FontsMenu>(presented())) != nullptr; }));
        clock.advance(1s); // the panel's slide
        return menu;
    };
    const auto closeWithEscape = [&] {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : window.get(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !presented(); }));
        clock.advance(1s);
    };
    const auto focusedInPage = [&] {
        return Platform::blockingWait(engine()->evaluate(QStringLiteral("document.activeElement.tagName"))).toString();
    };

    // Down the page. The menu lies along the window's bottom, as wide as the window.
    const QPointF read = ReadingSurface::stillOffset(*engine());
    ASSERT_GT(read.y(), engine()->boundsSize().height() / 2); // the first line is out of sight
    const auto first = openMenu();
    ASSERT_NE(first, nullptr);
    QWidget* panel = first->menuView();
    EXPECT_EQ(panel->mapTo(window.get(), QPoint()), QPoint(0, window->height() - int(first->panelHeight())));
    EXPECT_EQ(panel->width(), window->width());
    closeWithEscape();
    EXPECT_EQ(ReadingSurface::stillOffset(*engine()), read);
    EXPECT_EQ(focusedInPage(), QStringLiteral("BODY"));

    // Sideways, chosen with the mouse: the page shows a whole view, and still does once the
    // menu is closed.
    const auto menu = openMenu();
    ASSERT_NE(menu, nullptr);
    SMSegment* sideways = menu->segmentView(FontsMenu::layoutTag)->segments()[1];
    QTest::mouseClick(sideways, Qt::LeftButton, Qt::NoModifier, sideways->rect().center());
    ASSERT_TRUE(waitUntil([&] {
        return Platform::blockingWait(
                   engine()->evaluate(QStringLiteral("document.documentElement.hasAttribute('data-page-direction')")))
            .toBool();
    }));
    const double width = engine()->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine()->contentSize().width() > 2 * width; })); // laid out sideways
    clock.advance(4s); // the place given back after the change
    const QPointF view = ReadingSurface::stillOffset(*engine());
    ASSERT_GT(view.x(), 0);
    ASSERT_EQ(std::fmod(view.x(), width), 0) << view.x();
    closeWithEscape();
    EXPECT_EQ(ReadingSurface::stillOffset(*engine()), view);
    EXPECT_EQ(focusedInPage(), QStringLiteral("BODY"));
}

// With the bars hidden on a tap, as a reading application has them: a click on a page read
// halfway shows them 0.4 seconds after the page has said nothing is selected, a second click
// hides them, and the page stays where it was, never loaded again.
TEST_F(ReaderInput, AClickShowsTheBarsAndASecondHidesThemWithoutMovingThePage) {
    open(QStringLiteral("ltr"), true);
    ASSERT_TRUE(center->isNavigationBarHidden());
    press(Qt::Key_PageDown);
    const double place = engine()->boundsSize().height() - center->pageIndicator()->height();
    ASSERT_TRUE(at(1, place));
    Platform::blockingWait(engine()->evaluate(QStringLiteral("window.sameDocument = true")));
    // The waits after the key's move (the page's rest, the scrubber shown and hidden) are over.
    clock.advance(5s);

    const QPoint middle = pageWidget()->rect().center();
    clock.mark();
    QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(center->isNavigationBarHidden());
    ASSERT_TRUE(clock.waitUntilDue(ReadingSurface::waits::tap)); // the page has said nothing is selected
    clock.advanceTo(ReadingSurface::waits::tap - 1ms);
    EXPECT_TRUE(center->isNavigationBarHidden());
    clock.advanceTo(ReadingSurface::waits::tap);
    EXPECT_FALSE(center->isNavigationBarHidden());
    clock.advance(1s); // the bar's slide

    QTest::mouseClick(pageWidget(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(waitUntil([&] { return center->isNavigationBarHidden(); }));
    clock.advance(1s);

    EXPECT_TRUE(at(1, place));
    EXPECT_EQ(Platform::blockingWait(engine()->evaluate(QStringLiteral("window.sameDocument === true"))).toBool(), true)
        << "the page was loaded again";
}

} // namespace
