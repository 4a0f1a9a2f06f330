/*
 * Drives a page view through taps, menu checks, night mode, layout changes and failed loads, with
 * fake web views and a recording center. The fixture loads one page before each test: setup makes
 * a web view through the factory, the test reports the load as finished, and setup then returns.
 * After that the tests change the fakes, call the page view and look at what the fakes recorded.
 * Much of the work goes on in main-actor tasks, so results are often read after settle or
 * eventually, and delays pass when the test clock is advanced.
 */
#include "ReaderFakes.h"
#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/NotificationCenter.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace zEREZed::testbooks;
using namespace std::chrono_literals;
using Platform::blockingWait;
using Platform::Testing::eventually;
using Status = EPUBPageView::Status;

namespace {

struct NoCell final : ReaderPageCell {
    std::shared_ptr<ReaderPageView> pageView() override { return nullptr; }
};
using Center = RecordingCenter<NoCell>;

struct Taps final : EPUBReaderPageViewDelegate {
    void pageTap(EPUBPageView&) override { ++taps; }
    std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override {
        return presenter;
    }
    int taps = 0;
    std::shared_ptr<ReaderDictionaryPresenter> presenter;
};

struct NoDictionary final : ReaderDictionaryPresenter {
    void showDefinition(const QString&, const QColor&) override {}
};

// A page view over fake web views, set up once with a loaded page.
class PageViewOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences go to the temporary folder, so a test starts from defaults and leaves the
        // user's own settings alone.
        Platform::UserDefaults::setStandardStorageFile(m_folder.filePath(QStringLiteral("defaults.dat")));
        const QString path = m_folder.path() + QStringLiteral("/one.xhtml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head></head><body>one</body></html>");
        file.close();
        m_resource = std::make_shared<ePUB::Resource>();
        m_resource->href = QStringLiteral("one.xhtml");
        m_resource->fullHref = path;
        m_resource->bookFolder = m_folder.path();
        m_configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
        m_configuration->onLoadFadeInAnimationDuration = 0;
        m_configuration->enableTTS = false;
        m_configuration->nightModeBackground = QColor(QStringLiteral("#131313"));
        m_reader = EPUBReader::make(std::make_shared<MemoryDecompressor>(
                                        QStringLiteral("/books/book.epub"),
                                        QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}}),
                                    m_configuration);
        // Reader and container refer to each other: the page view goes from its reader to the
        // container's center, where bar changes are recorded.
        m_container->held = m_reader;
        m_reader->setReaderContainer(m_container);
        // Called for each new web view; the last one in m_views is therefore the one the page
        // currently loads into.
        m_page = EPUBPageView::make([this](const std::shared_ptr<EPUBReader>&) {
            m_views.push_back(std::make_shared<FakePageWebView>());
            return m_views.back();
        });
        m_page->setDelegate(m_taps);
        load();
    }
    // One setup, finished by the web view.
    void load() {
        // Counted before setup starts, so that the wait below is for the new web view and not
        // satisfied by an earlier one.
        const std::size_t before = m_views.size();
        // Setup waits for the web view, so it runs as a main-actor task while this thread plays
        // the web view's part.
        auto setup = Platform::Task<void>::on(Platform::MainActor::shared(), [page = m_page, resource = m_resource,
                                                                             reader = m_reader] {
            return page->setup(resource, 1, reader);
        });
        // The finish counts for the load setup is waiting for, so the document must have been
        // handed over first.
        ASSERT_TRUE(eventually([&] { return m_views.size() == before + 1 && !m_views.back()->loads.isEmpty(); }));
        m_page->webViewDidFinish(m_views.back());
        blockingWait(setup);
        ASSERT_EQ(m_page->status.value(), Status::loaded);
        settle();
    }
    static void settle() {
        // An empty main-actor task lets work queued before it go first; three turns also cover
        // work that queues more work.
        for (int turn = 0; turn < 3; ++turn) {
            blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        }
    }
    std::shared_ptr<FakePageWebView> view() const { return m_views.back(); }
    std::shared_ptr<Center> center() const { return m_container->center; }
    // Takes a URL the way of a real navigation: collect the page's state, decide, then carry the
    // decision out. The first false says that no user action started it.
    void navigate(const char* url) {
        m_page->performNavigation(decideNavigation(
            m_page->navigationInput(QUrl(QString::fromUtf8(url)), false, false, QStringLiteral("kaviro-book"))));
    }

    // Declared first, so it is in place before the page view exists and goes after it.
    Platform::Testing::TestClock m_clock;
    QTemporaryDir m_folder;
    ePUB::ResourcePtr m_resource;
    std::shared_ptr<ReaderConfiguration> m_configuration;
    std::shared_ptr<EPUBReader> m_reader;
    std::shared_ptr<FakeContainer<Center>> m_container = std::make_shared<FakeContainer<Center>>();
    std::shared_ptr<EPUBPageView> m_page;
    std::vector<std::shared_ptr<FakePageWebView>> m_views;
    std::shared_ptr<Taps> m_taps = std::make_shared<Taps>();
};

TEST_F(PageViewOnScreenTest, theWebViewIsTheReadersAndTheBackdropIsMadeOnce) {
    EXPECT_EQ(view()->reader(), m_reader);
    EXPECT_EQ(view()->scrollBehaviour, std::make_optional(std::pair{false, true}));
    // The backdrop has the night colour from the start, even by day; its frame, not its colour,
    // hides it.
    EXPECT_EQ(view()->colorViews, QList<QColor>{QColor(QStringLiteral("#131313"))});
    const auto presenter = std::make_shared<NoDictionary>();
    m_taps->presenter = presenter;
    // The presenter was set after the load, so the web view's delegate must ask the page's
    // delegate at the time of the call.
    EXPECT_EQ(view()->readerDelegate()->viewControllerForPresentingUIReferenceLibrary(), presenter);
    load();
    EXPECT_TRUE(view()->colorViews.isEmpty()); // the backdrop stays with the first web view
    EXPECT_EQ(m_views.front()->colorViews.size(), 1);
}

TEST_F(PageViewOnScreenTest, tapsShowAndHideTheBars) {
    m_configuration->shouldHideNavigationOnTap = true;
    std::optional<QString> selection;
    // The lambda reads the variable anew at each call, so changing it changes the selection; no
    // text gives an invalid variant.
    view()->reply = [&selection](const QString&) -> QVariant { return selection ? QVariant(*selection) : QVariant(); };

    // Bars shown: a tap hides them (when the screen's reader hides them on tap too).
    center()->hidden = false;
    blockingWait(m_page->handleTapGesture());
    EXPECT_EQ(center()->barUpdates, QStringList{QStringLiteral("1,0")});
    EXPECT_EQ(m_taps->taps, 1);
    // A second reader over the same parser whose configuration says no. The page's own
    // configuration still says yes, so both have to agree before a tap hides the bars.
    auto other = std::make_shared<ReaderConfiguration>(std::nullopt, false);
    other->shouldHideNavigationOnTap = false;
    center()->shownReader = EPUBReader::make(m_reader->parser(), other);
    blockingWait(m_page->handleTapGesture());
    EXPECT_EQ(center()->barUpdates.size(), 1);

    // Bars hidden, text selected: they stay hidden and nothing waits.
    center()->hidden = true;
    selection = QStringLiteral("words");
    // This returns with the clock standing still, which shows that a selection ends the handling
    // before the delay.
    blockingWait(m_page->handleTapGesture());
    EXPECT_EQ(m_clock.pendingTimers(), 0u);
    EXPECT_EQ(center()->barToggles, 0);
    EXPECT_EQ(m_taps->taps, 3);

    // Bars hidden, nothing selected: they come back 0.4 seconds later.
    selection.reset();
    // The center still shows the reader that refuses to hide the bars; that setting does not keep
    // them from coming back. The tap is kept as a task since it waits on the clock that this
    // thread has to advance.
    auto tap = m_page->handleTapGesture();
    ASSERT_TRUE(eventually([&] { return m_clock.pendingTimers() == 1; }));
    m_clock.advance(399ms);
    EXPECT_EQ(center()->barToggles, 0);
    m_clock.advance(1ms);
    blockingWait(tap);
    EXPECT_EQ(center()->barToggles, 1);

    // After a highlight message they do not come back while its menu shows, nor at the tap
    // that finds the menu gone; the taps after that bring them back.
    navigate("highlight:///%7B%7B1,%202%7D,%20%7B3,%204%7D%7D");
    EXPECT_TRUE(m_page->menuIsVisible());
    EXPECT_FALSE(m_page->shouldShowBar());
    // The escapes decode to "{{1, 2}, {3, 4}}": origin 1, 2 and size 3 by 4.
    EXPECT_EQ(view()->menu, QList<QRectF>{QRectF(1, 2, 3, 4)});
    struct Step {
        bool menuShown;
        int toggles;
    };
    for (const Step step : {Step{true, 1}, Step{true, 1}, Step{false, 1}, Step{false, 2}}) {
        view()->menuShown = step.menuShown;
        tap = m_page->handleTapGesture();
        // The delay runs even for a tap that will not bring the bars back, so the clock has to be
        // moved in each step.
        ASSERT_TRUE(eventually([&] { return m_clock.pendingTimers() == 1; }));
        m_clock.advance(400ms);
        blockingWait(tap);
        EXPECT_EQ(center()->barToggles, step.toggles) << "menu shown: " << step.menuShown;
    }
}

TEST_F(PageViewOnScreenTest, theMenuCheckKeepsTheWordFlagUpToDate) {
    QVariant selection;
    view()->reply = [&selection](const QString& script) -> QVariant {
        // A bool is no possible selection and marks the case in which the script throws.
        if (selection.typeId() == QMetaType::Bool) {
            throw std::runtime_error("ReferenceError");
        }
        EXPECT_EQ(script, QStringLiteral("getSelectedText()"));
        return selection;
    };
    struct Case {
        QVariant selection;
        bool oneWord;
    };
    // "word" stands between the other cases, so the flag is true before each one that must clear
    // it.
    const Case cases[] = {{QStringLiteral("word"), true},   {QStringLiteral("two words"), false},
                          {QStringLiteral("word"), true},   {QVariant(), false},
                          {QStringLiteral("word"), true},   {QVariant(true), false}}; // true: a script error
    for (const Case& c : cases) {
        selection = c.selection;
        // The answer comes at once and is no; the script runs afterwards and updates the flag,
        // hence the settle before it is read.
        EXPECT_FALSE(m_page->canPerformAction(QStringLiteral("define:")));
        settle();
        EXPECT_EQ(view()->isOneWord(), c.oneWord) << c.selection.toString().toStdString();
    }
    // In share mode the flag stays; an empty list of menu items ends the colour mode.
    view()->setIsShare(true);
    selection = QStringLiteral("word");
    // Outside share mode this word would set the flag; here it keeps the false left by the script
    // error.
    m_page->canPerformAction(QStringLiteral("define:"));
    settle();
    EXPECT_FALSE(view()->isOneWord());
    view()->setIsShare(false);
    view()->setIsColors(true);
    view()->emptyMenuItems = true;
    m_page->canPerformAction(QStringLiteral("define:"));
    settle();
    EXPECT_FALSE(view()->isColors());
    EXPECT_TRUE(view()->isOneWord());

    // A long press hides a shown menu; other gestures recognize together with the tap.
    view()->showMenu(QRectF(1, 1, 1, 1));
    EXPECT_TRUE(m_page->shouldRecognizeSimultaneously(true, false));
    EXPECT_FALSE(m_page->shouldRecognizeSimultaneously(false, false));
    EXPECT_FALSE(m_page->shouldRecognizeSimultaneously(true, true));
    EXPECT_FALSE(view()->menuShown);
}

TEST_F(PageViewOnScreenTest, nightModeSizesTheBackdropFromThePageHeight) {
    const auto host = m_views.front();
    QVariant height = 250.0;
    host->reply = [&height](const QString& script) -> QVariant {
        EXPECT_EQ(script, QStringLiteral("document.documentElement.offsetHeight"));
        if (!height.isValid()) {
            throw std::runtime_error("ReferenceError");
        }
        return height;
    };
    host->content = QSizeF(300, 600);
    host->bounds = QSizeF(320, 800);
    host->colorViewFrames.clear();
    blockingWait(m_page->refreshPageMode());
    EXPECT_EQ(host->colorViewFrames, QList<QRectF>{QRectF()}); // day: hidden

    // The night-mode setter tells every page through the notification.
    m_reader->setNightMode(true);
    // The notification is handled after the setter returns. The second frame is the night one,
    // after the hidden one of the day.
    ASSERT_TRUE(eventually([&] { return host->colorViewFrames.size() == 2; }));
    // Below the page's 250 points: 350 of the 600; placed as the frame's 800 high view asks.
    EXPECT_EQ(host->colorViewFrames.last(), QRectF(300, 450, 320, 350));
    for (const QVariant& reply : {QVariant(QStringLiteral("100")), QVariant(QStringLiteral("tall")), QVariant()}) {
        height = reply;
        blockingWait(m_page->refreshPageMode());
        settle();
    }
    // A height in text is read; no height leaves the backdrop as it was.
    EXPECT_EQ(host->colorViewFrames.size(), 3);
    // 600 - 100 leaves 500 points below the page, and 800 - 500 = 300 puts their top edge.
    EXPECT_EQ(host->colorViewFrames.last(), QRectF(300, 300, 320, 500));
}

TEST_F(PageViewOnScreenTest, framesLayoutsAndFailures) {
    m_page->setFrame(QRectF(0, 0, 300, 800));
    m_page->setFrame(QRectF(0, 0, 300, 800));
    // Setting the same frame again changes nothing, so two calls give one reload.
    EXPECT_EQ(view()->reloads, 1);
    EXPECT_EQ(view()->frameSizes, QList<QSizeF>{QSizeF(300, 800)});
    m_configuration->scrollDirection = ScrollDirection::horizontal;
    // The new direction takes effect at the next layout, which notices the change and reloads.
    m_page->layoutSubviews();
    EXPECT_EQ(view()->reloads, 2);
    EXPECT_EQ(view()->scrollBehaviour, std::make_optional(std::pair{true, false}));
    // The reload finishes: the page is handled again.
    view()->alpha = 0;
    // No setup is waiting for this reload, yet its finish makes the page visible again.
    m_page->webViewDidFinish(view());
    settle();
    EXPECT_EQ(view()->alpha, 1);

    view()->alpha = 0;
    m_page->didMoveToSuperview(false);
    EXPECT_EQ(view()->alpha, 0);
    m_page->didMoveToSuperview(true);
    EXPECT_EQ(view()->alpha, 1);

    // A failure reported during a load fails the page and ends the wait at once.
    auto setup = Platform::Task<void>::on(Platform::MainActor::shared(), [page = m_page, resource = m_resource,
                                                                         reader = m_reader] {
        return page->setup(resource, 1, reader);
    });
    // No retry is left, so a single failure decides the status.
    m_configuration->asyncRenderingRetries = 0;
    ASSERT_TRUE(eventually([&] { return m_views.size() == 2 && !m_views.back()->loads.isEmpty(); }));
    m_page->webViewDidFail(m_views.back(), PageViewError::renderDifFail());
    // The clock was never advanced, so it is the failure and not the render time-out that ends
    // setup.
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::failed);
}

// Only the load the page waits for can fail it, as only that load can finish it.
TEST_F(PageViewOnScreenTest, aFailureOfAnotherWebViewLeavesTheLoadGoingOn) {
    m_configuration->asyncRenderingRetries = 0;
    const auto replaced = view();
    auto setup = Platform::Task<void>::on(Platform::MainActor::shared(), [page = m_page, resource = m_resource,
                                                                         reader = m_reader] {
        return page->setup(resource, 1, reader);
    });
    ASSERT_TRUE(eventually([&] { return m_views.size() == 2 && !m_views.back()->loads.isEmpty(); }));
    const std::pair<const char*, std::shared_ptr<PageWebView>> others[] = {
        {"the web view of the attempt before", replaced},
        {"another page's web view", std::make_shared<FakePageWebView>()},
        {"no web view", nullptr},
    };
    for (const auto& [name, other] : others) {
        SCOPED_TRACE(name);
        m_page->webViewDidFail(other, PageViewError::renderDifFail());
        // Gives a wrongly accepted failure time to show before the status is read.
        settle();
        EXPECT_EQ(m_page->status.value(), Status::loading);
        EXPECT_FALSE(setup.isFinished());
    }
    m_page->webViewDidFinish(view());
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
}

} // namespace
