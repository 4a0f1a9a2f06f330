// Reading aloud a book with a media overlay on the real web engine: the page's own script says
// where the reading starts, the reading turns the pages one overlay reads, and a chapter chosen
// in the contents takes the reading along. The recording is a fake whose position the test
// sets; the clip timer, the page turns and the presentations run on the test clock.
#include "AudioTestSupport.h"
#include "EngineSupport.h"
#include "OverlayBooks.h"
#include "ScreensTestSupport.h"

#include <zEREZed/AudioPlayer.h>
#include <zEREZed/ColorText.h>
#include <zEREZed/EngineWebView.h>
#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/EnginePageViews.h>
#include <zEREZed/Screens/PageViewController.h>

#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QColor>
#include <QImage>
#include <QPointer>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::waitUntil;
using testbooks::readId;

namespace {

class ReadingAloudOnTheEngine : public ::testing::Test {
protected:
    void open(const testbooks::OverlayBookShape& shape) {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        auto configuration = ReadingSurface::engineConfiguration(QStringLiteral("aloud"));
        configuration->localizedContentsTitle = QStringLiteral("Contents");
        configuration->localizedHighlightsTitle = QStringLiteral("Highlights");
        const auto files = testbooks::overlayBook(shape);
        reader = EPUBReader::make(
            std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Aloud.epub"), files.files()),
            configuration, dir.filePath(QStringLiteral("book")));
        container = ReaderContainer::make(reader, enginePageViewMaker(), [this](const std::shared_ptr<EPUBReader>& shown) {
            player = AudioPlayer::make(shown, shown->book(), [this](const QByteArray&) {
                recording = std::make_shared<testbooks::FakeClip>();
                return recording;
            }, {}, nullptr);
            return player;
        });
        window = ReadingSurface::windowShowing(container, QSize(400, 560));
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        center = container->contentViewController();
        ASSERT_TRUE(shownAndLoaded(1));
    }

    void TearDown() override { window.reset(); }

    EngineWebView* engineOf(const std::shared_ptr<PageCell>& cell) const {
        return cell ? dynamic_cast<EngineWebView*>(cell->page()->pageWebView().get()) : nullptr;
    }

    /// Page `number` is the one shown, loaded and drawn (so that it takes input and scripts).
    bool shownAndLoaded(int number) {
        const bool loaded = waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded && engineOf(cell);
        });
        if (loaded) {
            ReadingSurface::run([view = QPointer<Platform::Web::WebView>(engineOf(center->currentPageCell())->webView())]()
                                    -> Platform::Async<void> {
                if (view) {
                    co_await view->frameDrawn();
                }
            });
        }
        return loaded;
    }

    /// The id of the element the shown page marks as being read; empty for none.
    QString markedOnScreen() const {
        EngineWebView* engine = engineOf(center->currentPageCell());
        if (!engine) {
            return {};
        }
        return Platform::blockingWait(engine->evaluate(QStringLiteral(
                                          "(function () { var e = document.querySelector('.epub-media-overlay-playing');"
                                          " return e ? e.id : ''; })()")))
            .toString();
    }

    /// The shown page marks `id`, and nothing else (the marks are the engine's work).
    bool marks(const QString& id) const {
        return waitUntil([&] { return markedOnScreen() == id; }, std::chrono::seconds(30));
    }

    /// The recording passes the end of the clip being read: the clip timer moves on.
    void clipEnds() {
        ASSERT_TRUE(recording && player->currentEndTime());
        recording->time = *player->currentEndTime() + 0.001;
        clock.advance(10ms);
    }

    /// The clip just begun is shown: the screen's move to its page (an animated one, also to
    /// the page already shown) begins and ends, and page `number` marks the element `id`.
    void showsClip(int number, const QString& id) {
        ASSERT_TRUE(waitUntil([&] { return Platform::runningAnimationCount() > 0; })) << "the clip was not shown";
        clock.advance(ReadingSurface::waits::pageTurn);
        ASSERT_TRUE(shownAndLoaded(number));
        EXPECT_TRUE(marks(id)) << "page " << number;
    }

    /// Turns the event loop and the main actor once.
    static void spin() {
        QCoreApplication::processEvents();
        Platform::MainExecutor::shared().drain();
    }

    ReadingSurface::EngineClock clock;
    QTemporaryDir dir;
    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<ContentViewController> center;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<AudioPlayer> player;
    std::shared_ptr<testbooks::FakeClip> recording;
};

// A page whose first element with an id (its section) is read by no clip: the reading starts
// at the first element the overlay reads, and the page marks it.
TEST_F(ReadingAloudOnTheEngine, APageWhoseFirstIdIsNotReadStartsAtItsFirstReadElement) {
    open({});
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->clipsStarted() == 1; })) << "reading never started";
    EXPECT_EQ(player->currentFragment(), QLatin1Char('#') + readId(1, 1));
    EXPECT_EQ(player->currentHref(), QStringLiteral("Text/p1.xhtml"));
    EXPECT_TRUE(recording->playingNow);
    showsClip(1, readId(1, 1));
}

// The reading position read down to the second paragraph: the reading starts there.
TEST_F(ReadingAloudOnTheEngine, ReadingStartsAtTheReadElementOfTheReadingPosition) {
    testbooks::OverlayBookShape shape;
    shape.paragraphStyle = QStringLiteral("height: 150vh");
    open(shape);
    EngineWebView* engine = engineOf(center->currentPageCell());
    const double second =
        Platform::blockingWait(engine->evaluate(QStringLiteral("document.getElementById('%1').offsetTop").arg(readId(1, 2))))
            .toDouble();
    ASSERT_GT(second, 560);
    center->currentPageCell()->page()->scrollPageToOffset(second, false);
    ASSERT_TRUE(waitUntil([&] { return engine->contentOffset().y() == second; }));

    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->clipsStarted() == 1; })) << "reading never started";
    EXPECT_EQ(player->currentFragment(), QLatin1Char('#') + readId(1, 2));
}

struct OverlayPages {
    bool fixedLayout;
    bool svg;
};

void PrintTo(const OverlayPages& pages, std::ostream* out) {
    *out << (pages.fixedLayout ? "fixed layout, " : "reflowed, ") << (pages.svg ? "SVG pages" : "XHTML pages");
}

// One overlay reads three pages, XHTML or SVG documents: the reading starts where the first
// page's script says, each page is turned to as its first clip begins and marks its clips, in
// the mark's colour; the last clip ends the reading, on the last page.
class OneOverlayOverThreePages : public ReadingAloudOnTheEngine, public ::testing::WithParamInterface<OverlayPages> {
protected:
    /// The shown page draws the mark of the clip being read: the background colour of a
    /// paragraph, the broad stroke under the letters of an SVG text.
    bool drawsTheMark() {
        const auto configuration = reader->configuration();
        const QColor mark = highlightColor(configuration->mediaOverlayColor().value_or(configuration->tintColor));
        EngineWebView* engine = engineOf(center->currentPageCell());
        const QImage page = engine ? ReadingSurface::drawnPage(*engine) : QImage();
        int marked = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                marked += ReadingSurface::nearColor(page.pixelColor(x, y), mark) ? 1 : 0;
            }
        }
        return marked > 200;
    }
};

TEST_P(OneOverlayOverThreePages, ReadsThemAllTurningThePagesAndEnds) {
    testbooks::OverlayBookShape shape;
    shape.fixedLayout = GetParam().fixedLayout;
    shape.svgPages = GetParam().svg;
    open(shape);
    player->play(); // as the player menu's play button does: the page's script says where
    ASSERT_TRUE(waitUntil([&] { return player->clipsStarted() == 1; })) << "reading never started";
    EXPECT_EQ(player->currentHref(), testbooks::overlayPageHref(shape, 1));
    showsClip(1, readId(1, 1));
    EXPECT_TRUE(drawsTheMark());
    for (int page = 1; page <= 3; ++page) {
        for (int clip = page == 1 ? 2 : 1; clip <= 2; ++clip) {
            clipEnds();
            EXPECT_EQ(player->currentFragment(),
                      QStringLiteral("../%1#%2").arg(testbooks::overlayPageHref(shape, page), readId(page, clip)));
            EXPECT_EQ(player->currentHref(), testbooks::overlayPageHref(shape, page));
            showsClip(page, readId(page, clip));
            EXPECT_TRUE(drawsTheMark()) << "page " << page << ", clip " << clip;
        }
    }
    ::testing::internal::CaptureStdout();
    clipEnds();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no more parallel audio to play\n"), std::string::npos) << out;
    EXPECT_FALSE(player->playing());
    EXPECT_FALSE(player->isClipTimerRunning());
    EXPECT_FALSE(recording->playingNow);
    EXPECT_EQ(player->clipsStarted(), 6u);
    // Nothing starts over: the reading has ended on the last page.
    clock.advance(2s);
    EXPECT_EQ(player->clipsStarted(), 6u);
    EXPECT_EQ(center->currentPageNumber(), 3);
}

INSTANTIATE_TEST_SUITE_P(ReflowedAndFixed, OneOverlayOverThreePages,
                         ::testing::Values(OverlayPages{false, false}, OverlayPages{true, false}, OverlayPages{false, true},
                                           OverlayPages{true, true}),
                         [](const ::testing::TestParamInfo<OverlayPages>& info) {
                             return std::string(info.param.fixedLayout ? "FixedLayout" : "Reflowed") +
                                    (info.param.svg ? "SVG" : "");
                         });

// The contents' third page chosen while the first is read: the page moves there and so does
// the reading, which goes on there rather than taking the page back.
TEST_F(ReadingAloudOnTheEngine, AContentsChoiceWhileReadingMovesThePageAndTheReading) {
    open({});
    player->playAudio(QStringLiteral("Text/p1.xhtml"), readId(1, 1)); // as the page's play-audio message does
    ASSERT_TRUE(waitUntil([&] { return player->clipsStarted() == 1; })) << "reading never started";
    showsClip(1, readId(1, 1));

    center->navigationController()->setNavigationBarHidden(false, false);
    const auto& left = center->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u); // close, then contents
    left[1]->trigger();
    const auto presented = std::dynamic_pointer_cast<Platform::UINavigationController>(center->presentedViewController());
    ASSERT_TRUE(presented && !presented->viewControllers().empty());
    const auto switcher = std::dynamic_pointer_cast<PageViewController>(presented->viewControllers().front());
    ASSERT_NE(switcher, nullptr);
    const auto list = std::dynamic_pointer_cast<ChapterListViewController>(switcher->viewControllerOne);
    ASSERT_NE(list, nullptr);
    list->view();
    ASSERT_EQ(list->tocItems().size(), 3);
    list->didSelectItem(*list->tableView(), Platform::IndexPath::forRow(2, 0));
    for (int turn = 0; turn < 50 && center->presentedViewController(); ++turn) {
        clock.advance(50ms);
        spin();
    }
    ASSERT_EQ(center->presentedViewController(), nullptr);

    ASSERT_TRUE(waitUntil([&] { return player->clipsStarted() == 2; })) << "the reading stayed where it was";
    EXPECT_EQ(player->currentHref(), QStringLiteral("Text/p3.xhtml"));
    EXPECT_EQ(player->currentFragment(), QLatin1Char('#') + readId(3, 1));
    showsClip(3, readId(3, 1));

    clipEnds();
    EXPECT_EQ(player->currentFragment(), QStringLiteral("../Text/p3.xhtml#") + readId(3, 2));
    showsClip(3, readId(3, 2));
    clock.advance(1s);
    EXPECT_EQ(center->currentPageNumber(), 3);
    EXPECT_TRUE(player->playing());
}

} // namespace
