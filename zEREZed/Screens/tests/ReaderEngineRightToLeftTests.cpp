// A right-to-left book read sideways on the real web engine, with the wheel and the keys as a
// person uses them: the chapter's first screen is at the right, each step onwards shows the
// screen to its left, and the place kept is the screen read.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace zEREZed;
using ReadingSurface::drawnPage;
using ReadingSurface::middleColor;
using ReadingSurface::pageWidget;
using ReadingSurface::screenColor;
using ReadingSurface::turnWheel;
using ReadingSurface::nearColor;
using ReadingSurface::waitUntil;

namespace {

class RightToLeftEngineTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }

    /// Opens the book read sideways in a 360 × 480 window, on its first page once loaded.
    std::shared_ptr<ContentViewController> open() {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("engine-right-to-left"));
        configuration->scrollDirection = ScrollDirection::horizontal;
        configuration->canChangeScrollDirection = false; // the stored preference does not replace it
        const auto book = ReadingSurface::screensBook(10, QStringLiteral("page-progression-direction=\"rtl\""));
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Sideways.epub"),
                                                                                  book.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        EXPECT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        const auto center = container->contentViewController();
        EXPECT_TRUE(reader->needsRTLChange());
        EXPECT_TRUE(onPage(center, 1));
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

    static EngineWebView* engineOf(const std::shared_ptr<PageCell>& cell) {
        return cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
    }

    /// Where the engine itself has the view: from the page's left end, whatever the reader counts.
    static double fromLeftEnd(EngineWebView& engine) { return engine.view().page()->scrollPosition().x(); }

    bool settles(const std::shared_ptr<ContentViewController>& center) {
        return waitUntil([&] { return !center->isScrolling() && !center->isMovingByKey(); });
    }

    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::unique_ptr<QWidget> window;
};

// The chapter's first screen is its rightmost; the wheel and the key that go onwards (the
// left arrow) show the screens to its left one after another, the wheel's horizontal axis
// moves the page the way it turns, the page item counts from the first screen, the place kept
// is the screen read, and past the last screen comes the next chapter.
TEST_F(RightToLeftEngineTest, AChapterTenScreensWideReadsFromTheRightAndReopensOnItsColumn) {
    auto center = open();
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const double width = engine->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() == 10 * width; }))
        << engine->contentSize().width() << " for views " << width << " wide";
    ASSERT_TRUE(waitUntil([&] { return fromLeftEnd(*engine) == 9 * width; })) << fromLeftEnd(*engine);
    EXPECT_EQ(engine->contentOffset(), QPointF(0, 0));
    const QImage first = drawnPage(*engine);
    EXPECT_TRUE(nearColor(first.pixelColor(first.width() / 2, first.height() / 2), screenColor(1)));
    EXPECT_EQ(center->getCurrentPageItemNumber(), 1);

    // Its text reads from the right, as the page draws it and as the window shows it (the
    // mirrored chapters' view with its mirrored cells draws them unmirrored): the line's dark
    // pixels lie by the right edge of the screen, none by the left.
    const auto startsAtTheRight = [](const QImage& image) {
        const auto darkIn = [&](int from, int to) {
            int dark = 0;
            for (int y = 0; y < image.height() / 4; ++y) {
                for (int x = from; x < to; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    dark += c.red() < 90 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
                }
            }
            return dark;
        };
        return darkIn(image.width() * 3 / 4, image.width()) > 0 && darkIn(0, image.width() / 4) == 0;
    };
    // The text may be drawn a little after the page's colour on a loaded machine.
    EXPECT_TRUE(waitUntil([&] { return startsAtTheRight(drawnPage(*engine)); }));
    EXPECT_TRUE(waitUntil([&] { return startsAtTheRight(window->grab().toImage()); }));
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-right-to-left-first"));

    const auto shows = [&](int screen) {
        EXPECT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF((screen - 1) * width, 0); }))
            << screen << ": at " << engine->contentOffset().x();
        EXPECT_EQ(fromLeftEnd(*engine), (10 - screen) * width) << screen; // the screen left of the one before
        EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(screen))) << screen;
        EXPECT_EQ(center->getCurrentPageItemNumber(), screen);
        EXPECT_TRUE(settles(center)) << screen;
    };
    for (int screen = 2; screen <= 4; ++screen) {
        turnWheel(*engine, 1);
        shows(screen);
    }
    turnWheel(*engine, 1, true); // to the right: back a screen
    shows(3);
    turnWheel(*engine, -1, true);
    shows(4);

    // Closed on the fourth screen, kept as three screens into the chapter, and opened again there.
    reader->close();
    ASSERT_TRUE(waitUntil([&] { return reader->savedPositionForCurrentBook().has_value(); }));
    EXPECT_EQ(reader->savedPositionForCurrentBook()->value(QStringLiteral("pageOffsetX")).toDouble(), 3 * width);
    container.reset();
    window.reset();
    center = open();
    engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    shows(4);
    ScreensTest::keep(window->grab().toImage(), QStringLiteral("reader-engine-right-to-left-reopened"));

    // On with the key that goes onwards in a right-to-left book, then with the wheel.
    for (int screen = 5; screen <= 7; ++screen) {
        QTest::keyClick(pageWidget(*engine), Qt::Key_Left);
        shows(screen);
    }
    QTest::keyClick(pageWidget(*engine), Qt::Key_Right);
    shows(6);
    for (int screen = 7; screen <= 10; ++screen) {
        turnWheel(*engine, 1);
        shows(screen);
    }
    turnWheel(*engine, 1);
    ASSERT_TRUE(onPage(center, 2));
    EXPECT_EQ(engineOf(center->currentPageCell())->contentOffset(), QPointF(0, 0));
}

// A fragment of the chapter shows the screen that holds it, counted from the right, and a
// window made narrower shows the screen read at the new width.
TEST_F(RightToLeftEngineTest, AFragmentAndANarrowerWindowShowTheirScreenCountedFromTheRight) {
    const auto center = open();
    EngineWebView* engine = engineOf(center->currentPageCell());
    ASSERT_NE(engine, nullptr);
    const double width = engine->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine->contentSize().width() == 10 * width; }));

    ReadingSurface::run([center] { return center->changePageWith(1, QStringLiteral("s7"), false); });
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(6 * width, 0); })) << engine->contentOffset().x();
    EXPECT_EQ(fromLeftEnd(*engine), 3 * width);

    window->resize(300, 480);
    container->view()->setGeometry(QRect(QPoint(), window->size()));
    ASSERT_TRUE(waitUntil([&] { return engine->boundsSize().width() == 300 && engine->contentSize().width() == 3000; }))
        << engine->boundsSize().width() << " " << engine->contentSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset() == QPointF(6 * 300, 0); })) << engine->contentOffset().x();
    EXPECT_TRUE(nearColor(middleColor(*engine), screenColor(7)));
}

} // namespace
