// Scrolling a page on the real web engine as a person does, with the wheel over the page's
// widget: what the reading surface makes of it, down the page and sideways page by page.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/ScrollScrubber.h>

#include <Platform/UI/UIViewAnimation.h>

#include <Platform/Web/ScrollGestures.h>

#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::middleColor;
using ReadingSurface::pageWidget;
using ReadingSurface::screenColor;
using ReadingSurface::screensBook;
using ReadingSurface::stillOffset;
using ReadingSurface::turnWheel;
using ReadingSurface::nearColor;
using ReadingSurface::waitUntil;
using Platform::Web::ScrollGestures;

namespace {

class EngineScrollingTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }

    /// Opens `book` read in `direction` in a 360 × 480 window, on its first page once loaded.
    std::shared_ptr<ContentViewController> open(ScrollDirection direction, const testbooks::BookFiles& book = screensBook(10)) {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("engine-scrolling"));
        configuration->scrollDirection = direction;
        configuration->canChangeScrollDirection = false; // the stored preference does not replace it
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Screens.epub"),
                                                                                  book.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        EXPECT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        const auto center = container->contentViewController();
        EXPECT_TRUE(onPage(center, 1)) << describe(center);
        // The engine has drawn the page, so that it takes input (a wheel turned before that is lost).
        if (EngineWebView* engine = engineOf(center->currentPageCell())) {
            Platform::blockingWait(engine->view().frameDrawn());
        }
        return center;
    }

    bool onPage(const std::shared_ptr<ContentViewController>& center, int number) {
        return waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded && engineOf(cell) &&
                   engineOf(cell)->contentSize().width() > 0;
        });
    }

    static std::string describe(const std::shared_ptr<ContentViewController>& center) {
        const auto cell = center->currentPageCell();
        QString text = QStringLiteral("current %1").arg(center->currentPageNumber());
        if (cell) {
            text += QStringLiteral(", cell page %1, status %2").arg(cell->page()->pageNumber().value_or(-1)).arg(int(cell->page()->status.value()));
            if (const auto* engine = engineOf(cell)) {
                text += QStringLiteral(", content %1x%2").arg(engine->contentSize().width()).arg(engine->contentSize().height());
            }
        }
        return text.toStdString();
    }

    static EngineWebView* engineOf(const std::shared_ptr<PageCell>& cell) {
        return cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
    }

    // The product's waits run on it; the engine's work in real time.
    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::unique_ptr<QWidget> window;
};

// Down the page (sideways between chapters): wheel turns are a drag that sets the scrolling
// state and moves the scrubber; the drag ends 150 ms after the last notch, the page rests
// 120 ms after that, its offset is kept 0.2 s after the rest, and the reader counts as
// recently scrolled until two seconds after the drag.
TEST_F(EngineScrollingTest, WheelTurnsOverAPageAreADragThatSettles) {
    const auto center = open(ScrollDirection::horizontalWithVerticalContent);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);

    clock.mark();
    for (int notch = 0; notch < 3; ++notch) {
        turnWheel(*engine, 1);
    }
    ASSERT_TRUE(waitUntil([&] { return center->isScrolling(); }));
    EXPECT_TRUE(center->recentlyScrolled());
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset().y() > 0; }));
    const QPointF rested = stillOffset(*engine);
    ASSERT_GT(rested.y(), 0);
    EXPECT_EQ(center->pageScrollDirection(), ScrollScrubberDirection::left); // onwards
    const auto scrubber = std::dynamic_pointer_cast<ScrollScrubber>(center->scrollScrubber());
    ASSERT_NE(scrubber, nullptr);
    EXPECT_TRUE(scrubber->visible()); // measured from where the drag began: more than a fifth of a screen

    // The drag ends once the wheel has rested; the page, which the engine moved on after each
    // notch, decelerates and rests 120 ms later.
    const auto dragEnd = ScrollGestures::wheelRest;
    const auto rest = dragEnd + ScrollGestures::scrollRest;
    clock.advanceTo(rest - 1ms);
    EXPECT_TRUE(center->isScrolling());
    clock.advanceTo(rest);
    EXPECT_FALSE(center->isScrolling());
    clock.advanceTo(rest + ReadingSurface::waits::storedOffset);
    EXPECT_EQ(center->storedScrollPosition(0), rested);
    const auto recently = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(center->recentlyScrolledDelay()));
    clock.advanceTo(dragEnd + recently - 1ms);
    EXPECT_TRUE(center->recentlyScrolled());
    clock.advanceTo(dragEnd + recently);
    EXPECT_FALSE(center->recentlyScrolled());
    EXPECT_EQ(engine->contentOffset(), rested);

    // An animated move of the program (back to the first page item) tells its end once the
    // page has rested 120 ms: the scrubber then waits half a second before it measures
    // scrolling again.
    clock.mark();
    auto move = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageItem(1, true); });
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(0, 0); }));
    EXPECT_EQ(stillOffset(*engine), QPointF(0, 0));
    clock.advanceTo(ScrollGestures::scrollRest - 1ms);
    EXPECT_FALSE(scrubber->scrollDeltaTimerPending());
    clock.advanceTo(ScrollGestures::scrollRest);
    EXPECT_TRUE(scrubber->scrollDeltaTimerPending());
    clock.advanceTo(ScrollGestures::scrollRest + ReadingSurface::waits::scrollDelta - 1ms);
    EXPECT_TRUE(scrubber->scrollDeltaTimerPending());
    clock.advanceTo(ScrollGestures::scrollRest + ReadingSurface::waits::scrollDelta);
    EXPECT_FALSE(scrubber->scrollDeltaTimerPending());
    EXPECT_EQ(engine->contentOffset(), QPointF(0, 0));
}

// Sideways: the chapter is laid out in columns one view wide; each notch shows the next view
// of it (its text one screen further) and is a drag that rests 150 + 120 ms after it, the
// notch after the last view turns to the next chapter, and reopening the book comes back to
// the chapter and the column it was closed on.
TEST_F(EngineScrollingTest, AChapterTenScreensWidePagesTenTimesSidewaysAndReopensOnItsColumn) {
    auto center = open(ScrollDirection::horizontal);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const double width = engine->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() == 10 * width; }))
        << engine->contentSize().width() << " for views " << width << " wide";
    EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(1)));

    const auto rest = ScrollGestures::wheelRest + ScrollGestures::scrollRest;
    const auto pageTo = [&](int from, int to) {
        for (int screen = from; screen <= to; ++screen) {
            clock.mark();
            turnWheel(*engine, 1);
            ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF((screen - 1) * width, 0); })) << screen;
            EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(screen))) << screen;
            EXPECT_EQ(center->getCurrentPageItemNumber(), screen);
            clock.advanceTo(rest - 1ms);
            EXPECT_TRUE(center->isScrolling()) << screen;
            clock.advanceTo(rest);
            ASSERT_FALSE(center->isScrolling()) << screen;
        }
    };
    pageTo(2, 4);
    // Closed on the fourth view, and opened again there.
    reader->close();
    ASSERT_TRUE(waitUntil([&] { return reader->savedPositionForCurrentBook().has_value(); }));
    EXPECT_EQ(reader->savedPositionForCurrentBook()->value(QStringLiteral("pageOffsetX")).toDouble(), 3 * width);
    container.reset();
    window.reset();
    center = open(ScrollDirection::horizontal);
    engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(3 * width, 0); }));
    EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(4)));
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-sideways-reopened"));

    // On to the last view; the notch after it turns to the next chapter, in the page turn's
    // 0.3 s.
    pageTo(5, 10);
    clock.mark();
    turnWheel(*engine, 1);
    ASSERT_TRUE(waitUntil([] { return Platform::runningAnimationCount() > 0; })); // the turn has begun
    clock.advanceTo(ReadingSurface::waits::pageTurn - 1ms);
    EXPECT_EQ(center->currentPageNumber(), 1);
    clock.advanceTo(ReadingSurface::waits::pageTurn);
    ASSERT_TRUE(onPage(center, 2)) << describe(center);
}

// A chapter that is one picture filling the page (as a comic's are) is one view wide, not
// one view and the page's margins: reading sideways shows no blank view after it.
TEST_F(EngineScrollingTest, APicturePageReadSidewaysIsOneScreen) {
    const QString picture = QStringLiteral(
        "<style>html, body { height: 100%; }</style>"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" viewBox=\"0 0 3 4\">"
        "<rect width=\"3\" height=\"4\" fill=\"#c03020\"/></svg>");
    auto center = open(ScrollDirection::horizontal, ReadingSurface::twoChapterBook(picture, QStringLiteral("<p>Chapter 2 text.</p>")));
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const double width = engine->boundsSize().width();
    Platform::blockingWait(engine->view().frameDrawn());
    EXPECT_EQ(engine->contentSize().width(), width);
    EXPECT_TRUE(nearColor(middleColor(*engine), QColor(0xc0, 0x30, 0x20)));
}

// Going back from a chapter's first view sideways, by key or wheel, shows the chapter before
// from its last view, as reading down shows its last screen.
TEST_F(EngineScrollingTest, GoingBackAChapterSidewaysShowsItsLastView) {
    auto center = open(ScrollDirection::horizontal);
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const double width = engine->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() == 10 * width; }));
    const auto backToLastView = [&] {
        ASSERT_TRUE(onPage(center, 1)) << describe(center);
        engine = engineOf(center->currentPageCell());
        ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(9 * width, 0); })) << engine->contentOffset().x();
        Platform::blockingWait(engine->view().frameDrawn());
        EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(10)));
    };
    // From the first chapter's last view, on to the second chapter.
    const auto toChapterTwo = [&] {
        ReadingSurface::pressKey(pageWidget(*engine), *center, clock, Qt::Key_Right);
        ASSERT_TRUE(onPage(center, 2)) << describe(center);
        engine = engineOf(center->currentPageCell());
        Platform::blockingWait(engine->view().frameDrawn());
    };

    ReadingSurface::pressKey(pageWidget(*engine), *center, clock, Qt::Key_End);
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(9 * width, 0); }));
    toChapterTwo();
    ReadingSurface::pressKey(pageWidget(*engine), *center, clock, Qt::Key_Left);
    backToLastView();

    toChapterTwo();
    clock.mark();
    turnWheel(*engine, -1);
    ASSERT_TRUE(waitUntil([] { return Platform::runningAnimationCount() > 0; })); // the turn has begun
    clock.advanceTo(ReadingSurface::waits::pageTurn);
    backToLastView();
}

} // namespace
