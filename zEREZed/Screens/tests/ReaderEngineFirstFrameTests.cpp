// What a person sees of a page on the real web engine from the moment its cell comes on screen:
// at night a chapter turned to is dark from its first frame, its own light page, dark heading
// and links of its own colour already in the night's colours; a book read sideways opens again
// on the screen it was closed on, in columns, from its first frame. A page the engine never
// shows so is held back no longer than the rendering time-out, behind the background of the
// night mode of the moment.
#include "EngineSupport.h"
#include "ScreensTestSupport.h"

#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace zEREZed;
using ReadingSurface::nearColor;
using ReadingSurface::waitUntil;

namespace {

// Every picture the window shows of one cell: the cell as it is each time the event loop has
// done its work (drawing included) and is about to wait, while the cell is on screen; each
// change once.
class FrameRecorder final : public QObject {
public:
    FrameRecorder(QWidget* window, std::function<QWidget*()> cell) : m_window(window), m_cell(std::move(cell)) {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] { look(); });
    }

    std::vector<QImage> frames;

private:
    void look() {
        QWidget* cell = m_cell();
        if (!cell || !cell->isVisible() || !m_window ||
            !QRect(cell->mapTo(m_window, QPoint()), cell->size()).intersects(m_window->rect())) {
            return;
        }
        const QImage frame = cell->grab().toImage();
        if (frames.empty() || frames.back() != frame) {
            frames.push_back(frame);
        }
    }

    QPointer<QWidget> m_window;
    std::function<QWidget*()> m_cell;
};

// A frame that shows nothing but the screen's background: the cell holds its page back.
bool isBlank(const QImage& frame) {
    const QColor background = frame.pixelColor(0, 0);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!nearColor(frame.pixelColor(x, y), background)) {
                return false;
            }
        }
    }
    return true;
}

// A chapter file that gives its page a light colour of its own in the style sheet of its head,
// and its heading and links dark colours of their own in one linked at its end.
QByteArray lightChapter(const QString& body) {
    return (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title>"
                           "<link rel=\"stylesheet\" type=\"text/css\" href=\"../Styles/book.css\"/></head><body>"
                           "<div class=\"page\">") +
            body +
            QStringLiteral("</div><link rel=\"stylesheet\" type=\"text/css\" href=\"../Styles/late.css\"/></body></html>"))
        .toUtf8();
}

// A page whose drawing lags, as on a busy machine: once it is parsed and again once it has
// loaded, its script holds the page's thread for a while, and the engine draws nothing new
// meanwhile (what it drew while parsing, before the night's marks, is what it has).
const QString drawnLate = QStringLiteral(
    "<script>function hold(ms) { var end = Date.now() + ms; while (Date.now() < end) {} }"
    " document.addEventListener('DOMContentLoaded', function () { hold(1000); });"
    " addEventListener('load', function () { setTimeout(function () { hold(1500); }, 0); });</script>");

testbooks::BookFiles lightPagesBook() {
    testbooks::BookFiles files;
    QString lines;
    for (int line = 1; line <= 60; ++line) {
        lines += QStringLiteral("<p>Line %1 of the first chapter.</p>").arg(line);
    }
    // Long enough that the engine parses it in parts, drawing what it has between them.
    QString longText;
    for (int line = 1; line <= 3000; ++line) {
        longText += QStringLiteral("<p>Line %1 of the second chapter.</p>").arg(line);
    }
    const QString bodies[] = {
        QStringLiteral("<h1>The first chapter</h1>") + lines,
        QStringLiteral("<h1 id=\"heading\">The second chapter</h1><p>Its first lines, with "
                       "<a href=\"c1.xhtml\">a link of the book's own colour</a> in them.</p>") +
            longText + drawnLate,
    };
    for (int n = 1; n <= 2; ++n) {
        const QString href = QStringLiteral("Text/c%1.xhtml").arg(n);
        files.addSpineDocument(QStringLiteral("c%1").arg(n), href, lightChapter(bodies[n - 1]));
    }
    files.extra.insert(QStringLiteral("OEBPS/Styles/book.css"),
                       "html, body { background-color: #f3ead3; color: #202020; }\n"
                       ".page { background-color: #fbf5e6; padding: 1em; min-height: 90vh; }\n");
    files.extra.insert(QStringLiteral("OEBPS/Styles/late.css"), "h1 { color: #1b1b30; }\na { color: #0b2a8a; }\n");
    files.addNavDocument(QStringLiteral("<li><a href=\"Text/c1.xhtml\">One</a></li>"));
    return files;
}

class FirstFrames : public ::testing::Test {
protected:
    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }

    void TearDown() override {
        recorder.reset();
        window.reset();
        container.reset();
    }

    // Opens `files` in a 360 × 480 window, at night when `night`; `recording` (the cell of a
    // chapter, by its index) is watched from before the window first shows.
    void open(const testbooks::BookFiles& files, ScrollDirection direction, bool night, std::optional<int> recording) {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("first-frames"));
        configuration->scrollDirection = direction;
        configuration->canChangeScrollDirection = false; // the stored preference does not replace it
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Frames.epub"),
                                                                                  files.files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        reader->setNightMode(night); // kept in the preferences of the container's reader
        window = std::make_unique<QWidget>();
        window->resize(360, 480);
        if (recording) {
            record(*recording);
        }
        container->view()->setParent(window.get());
        container->view()->setGeometry(window->rect());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
    }

    void record(int chapterIndex) {
        recorder = std::make_unique<FrameRecorder>(window.get(), [this, chapterIndex]() -> QWidget* {
            return center && center->collectionView() ? center->collectionView()->cellForItem({0, chapterIndex}) : nullptr;
        });
    }

    QWidget* cellView(int chapterIndex) const { return center->collectionView()->cellForItem({0, chapterIndex}); }
    EngineWebView* engine() const { return ReadingSurface::shownEngine(*center); }
    QVariant script(const QString& text) const { return Platform::blockingWait(engine()->evaluate(text)); }
    void press(int key) {
        ReadingSurface::pressKey(ReadingSurface::shownPageWidget(*center, window.get()), *center, clock, key);
    }

    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FrameRecorder> recorder;
};

// At night, End and then Right on the next chapter: from the moment its cell comes on screen,
// every frame is the night's background or the chapter already in the night's colours, with
// its heading (dark in the book's colours) drawn in the night's ink; never the book's light
// page, never a link in its own dark blue.
TEST_F(FirstFrames, AChapterTurnedToAtNightIsDarkFromItsFirstFrame) {
    open(lightPagesBook(), ScrollDirection::defaultVertical, true, std::nullopt);
    ASSERT_TRUE(ReadingSurface::showsLaidOut(*center, 1));
    ReadingSurface::stillOffset(*engine());
    press(Qt::Key_End);
    ReadingSurface::stillOffset(*engine());
    ASSERT_GT(engine()->contentOffset().y(), 0);

    record(1);
    press(Qt::Key_Right);
    ASSERT_TRUE(ReadingSurface::showsLaidOut(*center, 2));
    const QVariantList rect =
        script(QStringLiteral("(function () { var r = document.getElementById('heading').getBoundingClientRect();"
                              " return [r.left, r.top, r.width, r.height]; })()"))
            .toList();
    ASSERT_EQ(rect.size(), 4);
    const QRect heading = QRectF(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(), rect[3].toDouble()).toRect();

    const auto light = [](const QImage& frame) {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                count += frame.pixelColor(x, y).lightness() > 160 ? 1 : 0;
            }
        }
        return count;
    };
    const auto darkBlue = [](const QImage& frame) {
        int count = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                count += c.blue() > 80 && c.blue() > c.red() + 50 ? 1 : 0;
            }
        }
        return count;
    };
    const auto headingInk = [&](const QImage& frame) {
        int count = 0;
        for (int y = heading.top(); y <= heading.bottom() && y < frame.height(); ++y) {
            for (int x = heading.left(); x <= heading.right() && x < frame.width(); ++x) {
                count += frame.pixelColor(x, y).lightness() > 70 ? 1 : 0;
            }
        }
        return count;
    };
    const auto right = [&](const QImage& frame) {
        return isBlank(frame) || (light(frame) == 0 && darkBlue(frame) == 0 && headingInk(frame) > 20);
    };
    // The chapter is shown in the end.
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = cellView(1)->grab().toImage();
        return !isBlank(now) && right(now);
    })) << "the chapter never showed right";
    ReadingSurface::stillOffset(*engine());

    ASSERT_FALSE(recorder->frames.empty());
    int wrong = 0;
    for (std::size_t index = 0; index < recorder->frames.size(); ++index) {
        const QImage& frame = recorder->frames[index];
        if (!right(frame)) {
            ScreensTest::keep(frame, QStringLiteral("first-frames-night-turn-wrong-%1").arg(++wrong));
            ADD_FAILURE() << "frame " << index << " of " << recorder->frames.size() << ": " << light(frame)
                          << " light pixels, " << darkBlue(frame) << " dark blue ones, " << headingInk(frame)
                          << " of the heading's ink";
        }
    }
}

// A book read sideways, closed on its fourth screen and opened again: from the moment its cell
// comes on screen, every frame is the screen's background or the fourth screen in its column;
// never the chapter's start, never the chapter laid out down the page.
TEST_F(FirstFrames, ABookReadSidewaysOpensAgainOnItsScreenFromItsFirstFrame) {
    const auto book = ReadingSurface::screensBook(6);
    open(book, ScrollDirection::horizontal, false, std::nullopt);
    ASSERT_TRUE(ReadingSurface::showsLaidOut(*center, 1));
    const double width = engine()->boundsSize().width();
    ASSERT_TRUE(waitUntil([&] { return engine()->contentSize().width() == 6 * width; }));
    ReadingSurface::stillOffset(*engine());
    for (int screen = 2; screen <= 4; ++screen) {
        press(Qt::Key_Right);
        ASSERT_TRUE(waitUntil([&] { return engine()->contentOffset() == QPointF((screen - 1) * width, 0); }));
    }
    reader->close();
    ASSERT_TRUE(waitUntil([&] { return reader->savedPositionForCurrentBook().has_value(); }));
    TearDown();

    open(book, ScrollDirection::horizontal, false, 0);
    ASSERT_TRUE(ReadingSurface::showsLaidOut(*center, 1));
    const auto onFourth = [](const QImage& frame) {
        return nearColor(frame.pixelColor(frame.width() / 2, frame.height() / 2), ReadingSurface::screenColor(4));
    };
    ASSERT_TRUE(waitUntil([&] { return onFourth(cellView(0)->grab().toImage()); })) << "never on the fourth screen";
    ReadingSurface::stillOffset(*engine());

    ASSERT_FALSE(recorder->frames.empty());
    for (std::size_t index = 0; index < recorder->frames.size(); ++index) {
        const QImage& frame = recorder->frames[index];
        if (!isBlank(frame) && !onFourth(frame)) {
            ScreensTest::keep(frame, QStringLiteral("first-frames-sideways-reopen-wrong-%1").arg(index));
            ADD_FAILURE() << "frame " << index << " of " << recorder->frames.size() << " shows "
                          << frame.pixelColor(frame.width() / 2, frame.height() / 2).name().toStdString();
        }
    }
}

// A page whose engine never shows another frame once the reader has placed it: a book script
// that, once the page has loaded, stops yielding as soon as anything is put at the document's
// root (the web view's mark of a frame to be shown, which so never comes on screen). Its own
// colour fills the middle of the view.
const QColor heldPageColor(30, 158, 80);

testbooks::BookFiles neverShownBook() {
    return ReadingSurface::twoChapterBook(
        QStringLiteral("<div style=\"background-color: %1; height: 90vh\"><p>A page that is drawn once.</p></div>"
                       "<script>addEventListener('load', function () {"
                       " new MutationObserver(function () { var end = Date.now() + 120000; while (Date.now() < end) {} })"
                       " .observe(document.documentElement, { childList: true }); });</script>")
            .arg(heldPageColor.name()),
        QStringLiteral("<p>Chapter 2 text.</p>"));
}

// Hears the pages the reading surface has placed, as a page delegate does.
struct PlacedPages final : EPUBReaderPageViewDelegate {
    void pageDidLoad(EPUBPageView& page) override { placed.append(page.pageNumber().value_or(0)); }
    QList<int> placed;
};

class HeldPages : public ::testing::Test {
protected:
    static constexpr double renderingTimeOut = 10;

    void SetUp() override { Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat"))); }
    void TearDown() override {
        window.reset();
        container.reset();
    }

    // Opens `neverShownBook` by day in a 360 × 480 window, the rendering time-out on the test
    // clock; ends once its first page has been placed (and asks to be shown), the clock marked
    // there.
    void open() {
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("held-pages"));
        configuration->asyncRenderingTimeoutInterval = renderingTimeOut;
        reader = EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Held.epub"),
                                                                                  neverShownBook().files()),
                                  configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker());
        reader->setNightMode(false);
        window = ReadingSurface::windowShowing(container, QSize(360, 480));
        center = container->contentViewController();
        center->setPageDelegate(placed);
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(waitUntil([&] { return placed->placed.contains(1); }));
        clock.mark();
        cell = center->currentPageCell();
        ASSERT_TRUE(cell);
        ASSERT_EQ(cell->page()->pageNumber(), 1);
    }

    QColor middle() const {
        const QImage frame = cell->view()->grab().toImage();
        return frame.pixelColor(frame.width() / 2, frame.height() / 2);
    }

    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<PlacedPages> placed = std::make_shared<PlacedPages>();
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::shared_ptr<PageCell> cell;
    std::unique_ptr<QWidget> window;
};

// A placed page whose engine never shows it so is held back for the rendering time-out, not
// longer: then the page shows as the engine last drew it.
TEST_F(HeldPages, APageNeverShownIsHeldBackNoLongerThanTheRenderingTimeOut) {
    open();
    EXPECT_TRUE(cell->holdsPageBack());
    EXPECT_TRUE(ReadingSurface::nearColor(middle(), Qt::white)) << middle().name().toStdString();
    clock.advanceTo(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(renderingTimeOut)) -
                    std::chrono::milliseconds(1));
    Platform::MainExecutor::shared().drain();
    EXPECT_TRUE(cell->holdsPageBack()) << "shown before the time-out";

    clock.advanceTo(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(renderingTimeOut)));
    Platform::MainExecutor::shared().drain();
    EXPECT_FALSE(cell->holdsPageBack()) << "still held back after the time-out";
    EXPECT_TRUE(waitUntil([&] { return ReadingSurface::nearColor(middle(), heldPageColor); }))
        << "the page drawn is not shown: " << middle().name().toStdString();
}

// The reader's background that holds a page back follows a switch to night mode and back.
TEST_F(HeldPages, APageHeldBackShowsTheBackgroundOfTheNightModeSwitchedTo) {
    open();
    ASSERT_TRUE(cell->holdsPageBack());
    const QColor night = reader->configuration()->nightModeBackground;
    ASSERT_FALSE(ReadingSurface::nearColor(night, Qt::white));
    reader->setNightMode(true);
    EXPECT_TRUE(waitUntil([&] { return ReadingSurface::nearColor(middle(), night); }, std::chrono::seconds(20)))
        << "at night the page is held behind " << middle().name().toStdString();
    clock.advance(std::chrono::milliseconds(600)); // the screen's change of colours
    EXPECT_TRUE(cell->holdsPageBack());
    EXPECT_TRUE(ReadingSurface::nearColor(middle(), night)) << middle().name().toStdString();

    reader->setNightMode(false);
    EXPECT_TRUE(waitUntil([&] { return ReadingSurface::nearColor(middle(), Qt::white); }, std::chrono::seconds(20)))
        << "by day the page is held behind " << middle().name().toStdString();
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(cell->holdsPageBack());
}

} // namespace
