/*
 * Follows a page view through its life with a fake web view whose part the test plays, from setup
 * and retries to scrolling, navigation, reading aloud and typed script calls. Setup runs as a
 * main-actor task; it asks the factory for a web view, hands it the document and waits until the
 * test reports a finish or 500 ms pass on the test clock, after which the next attempt gets a new
 * web view. m_views keeps those web views in order, so its size is the number of attempts. The
 * other fakes record what reaches the center, the player and the delegate.
 */
#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UserDefaults.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using namespace std::chrono_literals;
using Platform::blockingWait;
using Platform::Testing::eventually;
using Status = EPUBPageView::Status;

namespace {

// A web view that records what the page view asks of it; its fade-in ends when the test
// opens the gate.
class FakeWebView final : public PageWebView {
public:
    QPointF contentOffset() const override { return {}; }
    void loadHTMLString(const QString& html, const QString& resourcePath) override {
        loads.append(html);
        this->resourcePath = resourcePath;
    }
    void stopLoading() override { ++stops; }
    void setAlpha(double value) override { alpha = value; }
    void removeFromSuperview() override { removed = true; }
    Platform::Async<QVariant> evaluate(QString script) override {
        // Recorded before the reply is asked for, so a script that throws still shows up in the
        // list.
        scripts.append(script);
        co_return reply ? reply(script) : QVariant();
    }
    Platform::Async<void> fadeIn(double) override {
        // The duration is ignored: alpha becomes 1 once the gate opens, which lets a test look at
        // the page in the middle of a fade.
        co_await fade.wait();
        alpha = 1;
    }
    Platform::Async<Platform::Image> takeSnapshot(QRectF, std::optional<double>) override {
        co_return Platform::Image(QImage(2, 2, QImage::Format_RGB32), 1.0);
    }
    bool isReaderWebView() const override { return readerWebView; }
    QSizeF contentSize() const override { return content; }
    QSizeF boundsSize() const override { return bounds; }
    void setContentOffset(QPointF offset, bool) override { offsets.append(offset); }

    // Taller than the bounds by 2000 - 800 = 1200 and no wider, so by default there is room to
    // scroll down but not across.
    QSizeF content{300, 2000};
    QSizeF bounds{300, 800};
    QList<QPointF> offsets;

    QStringList loads;
    QString resourcePath;
    QStringList scripts;
    int stops = 0;
    // Neither hidden (0) nor shown (1), so a web view nobody has touched can be told apart.
    double alpha = -1;
    bool removed = false;
    bool readerWebView = true;
    Platform::Testing::Gate fade;
    /// The page's answer to a script; it may throw, as a script error does.
    std::function<QVariant(const QString&)> reply;
};

// The reader's screens and player as the page view reaches them.
struct FakeCenter final : ReaderContentViewController {
    std::shared_ptr<ReaderPageCell> currentPage() const override { return shown; }
    int currentPageNumber() const override { return 1; }
    std::shared_ptr<ReaderPageIndicatorView> pageIndicatorView() const override { return nullptr; }
    std::shared_ptr<ReaderScrollScrubber> scrollScrubber() const override { return nullptr; }
    bool hasCollectionView() const override { return true; }
    void setCollectionViewBackgroundColor(std::optional<QColor>) override {}
    void configureNavBar() override {}
    void setScrollDirection(ScrollDirection) override {}
    Platform::Async<void> changePageWith(QString href, bool) override {
        pages.append(href);
        co_return;
    }
    Platform::Async<void> changePageWithFragment(int page, QString fragment, bool) override {
        pages.append(QStringLiteral("%1#%2").arg(page).arg(fragment));
        co_return;
    }
    // The href of the fixture's page, so a link to "one.xhtml" is a link to the chapter on screen.
    std::optional<QString> currentChapterHref() const override { return QStringLiteral("one.xhtml"); }
    ScrollScrubberDirection pageScrollDirection() const override { return direction; }
    bool isScrolling() const override { return scrolling; }
    QStringList pages;
    ScrollScrubberDirection direction = ScrollScrubberDirection::none;
    bool scrolling = false;
    // The cell whose page view counts as the one on screen; null until a test sets it.
    std::shared_ptr<ReaderPageCell> shown;
};
// The cell of a page view made by the test.
struct CellOf final : ReaderPageCell {
    explicit CellOf(std::shared_ptr<ReaderPageView> page) : page(std::move(page)) {}
    std::shared_ptr<ReaderPageView> pageView() override { return page; }
    std::shared_ptr<ReaderPageView> page;
};
struct FakeContainer final : ReaderContainerViewController {
    std::shared_ptr<EPUBReader> reader() const override { return readerValue; }
    std::shared_ptr<ReaderContentViewController> centerViewController() const override { return center; }
    std::shared_ptr<EPUBReader> readerValue;
    std::shared_ptr<FakeCenter> center = std::make_shared<FakeCenter>();
};
struct FakePlayer final : ReaderAudioPlayer {
    void stop(bool) override {}
    void playAudio(const QString& href, const QString& fragmentId) override { played << href + u'#' + fragmentId; }
    bool playing() const override { return isPlaying; }
    Platform::Async<void> readCurrentSentence() override {
        // Counted on both sides of the gate: sentencesRead goes up when a reading starts and
        // sentencesDone when it ends, so a test can catch a reading under way.
        ++sentencesRead;
        co_await reading.wait();
        ++sentencesDone;
    }
    QStringList played;
    // Open by default, so a reading ends at once; a test that needs a slow one puts a closed gate
    // here.
    Platform::Testing::Gate reading = openGate();
    int sentencesDone = 0;
    static Platform::Testing::Gate openGate() {
        Platform::Testing::Gate gate;
        gate.open();
        return gate;
    }
    bool isPlaying = false;
    int sentencesRead = 0;
};

class Journal final : public EPUBReaderPageViewDelegate {
public:
    // The number is the status at the moment of the call, 1 for loading and 2 for loaded, so an
    // event tells the order of the call and the status change.
    void pageWillLoad(EPUBPageView& page) override { events << QStringLiteral("will:%1").arg(int(page.status.value())); }
    void pageDidLoad(EPUBPageView& page) override { events << QStringLiteral("did:%1").arg(int(page.status.value())); }
    std::optional<QString> htmlContentForPage(EPUBPageView&, const QString& html) override {
        // The length of the page's own HTML is appended, which shows the delegate was handed it.
        // With no replacement set, the empty optional leaves the page's HTML in use.
        return replacement.isEmpty() ? std::nullopt : std::optional<QString>(replacement + QString::number(html.size()));
    }
    QStringList events;
    QString replacement;
};

class EPUBPageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display preferences as a new user has them.
        Platform::UserDefaults::setStandardStorageFile(m_folder.filePath(QStringLiteral("defaults.dat")));
        m_path = m_folder.path() + QStringLiteral("/OEBPS/one.xhtml");
        QDir().mkpath(QFileInfo(m_path).path());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The attribute on the root lets a test see that the page view adds its class without
        // losing what was there.
        file.write("<html xmlns=\"x\"><head></head><body>one</body></html>");
        file.close();
        m_resource = std::make_shared<ePUB::Resource>();
        m_resource->href = QStringLiteral("one.xhtml");
        m_resource->fullHref = m_path;
        m_resource->bookFolder = m_folder.path();
        auto decompressor = std::make_shared<testbooks::MemoryDecompressor>(
            QStringLiteral("/books/book.epub"), QMap<QString, QByteArray>{{QStringLiteral("mimetype"), "x"}});
        m_configuration = std::make_shared<ReaderConfiguration>(std::nullopt, false);
        // The test creates no such files; the style sheet's path is to turn up as a link in the
        // loaded HTML.
        m_configuration->cssFilePaths = {QStringLiteral("/bundle/Style.css")};
        m_configuration->jsFilePaths = {QStringLiteral("/bundle/Bridge.js")};
        // Zero means no fade; the fade's gate is closed, so a positive value would hold a load
        // until a test opens it.
        m_configuration->onLoadFadeInAnimationDuration = 0;
        m_configuration->enableTTS = false;
        m_reader = EPUBReader::make(decompressor, m_configuration);
        // Each attempt asks for a new web view, so waitForAttempt can take the size of m_views for
        // the attempt's number.
        m_page = EPUBPageView::make([this](const std::shared_ptr<EPUBReader>&) {
            m_views.push_back(std::make_shared<FakeWebView>());
            return m_views.back();
        });
        m_page->setDelegate(m_journal);
    }

    Platform::Task<void> startSetup() {
        // Setup does not end until the web view has answered, so it must not block the test
        // thread, which gives that answer. The task holds its own references to page, resource and
        // reader.
        return Platform::Task<void>::on(Platform::MainActor::shared(), [page = m_page, resource = m_resource, reader = m_reader] {
            return page->setup(resource, 1, reader);
        });
    }
    // Waits until attempt `count` has loaded its document.
    void waitForAttempt(std::size_t count) {
        // The document has to be there as well: a finish reported earlier would not belong to a
        // load.
        ASSERT_TRUE(eventually([&] { return m_views.size() == count && !m_views.back()->loads.isEmpty(); }));
    }

    // Time stands still unless a test advances it: no render wait times out on its own.
    Platform::Testing::TestClock m_clock;
    QTemporaryDir m_folder;
    QString m_path;
    ePUB::ResourcePtr m_resource;
    std::shared_ptr<ReaderConfiguration> m_configuration;
    std::shared_ptr<EPUBReader> m_reader;
    std::shared_ptr<EPUBPageView> m_page;
    std::vector<std::shared_ptr<FakeWebView>> m_views;
    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
};

TEST_F(EPUBPageViewTest, aFinishedLoadShowsThePage) {
    m_configuration->classBasedOnClickListeners = {
        ClassBasedOnClickListener(QStringLiteral("note"), QStringLiteral("a"), QStringLiteral("href"), false, nullptr),
        ClassBasedOnClickListener(QStringLiteral("term"), QStringLiteral("dfn"), QStringLiteral("id"), true, nullptr)};
    m_configuration->enableTTS = true;
    auto setup = startSetup();
    waitForAttempt(1);
    const auto view = m_views[0];
    EXPECT_EQ(m_page->status.value(), Status::loading);
    EXPECT_EQ(view->alpha, 0);
    EXPECT_EQ(view->resourcePath, m_path);
    // The class goes in right after "<html", with names that come from the default preferences;
    // the attribute already there follows it.
    EXPECT_TRUE(view->loads[0].startsWith(QStringLiteral("<html class=\"andada mediaOverlayStyle0 textSizeThree\" xmlns")));
    EXPECT_TRUE(view->loads[0].contains(QStringLiteral("href=\"/bundle/Style.css\"")));
    m_page->webViewDidFinish(view);
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
    EXPECT_EQ(view->alpha, 1);
    // Listeners in the order of the configuration, then the sentences; the bool is passed as text.
    EXPECT_EQ(view->scripts, (QStringList{QStringLiteral("addClassBasedOnClickListener(\"note\", \"a\", \"href\", \"false\")"),
                                          QStringLiteral("addClassBasedOnClickListener(\"term\", \"dfn\", \"id\", \"true\")"),
                                          QStringLiteral("wrappingSentencesWithinPTags()")}));
    // Without a fade, the page is loaded before its delegate hears of it.
    EXPECT_EQ(m_journal->events, (QStringList{QStringLiteral("will:1"), QStringLiteral("did:2")}));
}

TEST_F(EPUBPageViewTest, aPageThatNeverFinishesGetsOneAttemptPerRetry) {
    // One attempt plus the retries: 2 gives three web views and needs three times 500 ms.
    for (int retries : {0, 1, 2}) {
        m_views.clear();
        m_configuration->asyncRenderingRetries = retries;
        auto& clock = m_clock;
        auto setup = startSetup();
        for (int attempt = 1; attempt <= retries + 1; ++attempt) {
            waitForAttempt(attempt);
            // The attempt's timer has to be registered before time moves, or the 500 ms would pass
            // without it.
            ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
            clock.advance(500ms);
        }
        blockingWait(setup);
        EXPECT_EQ(m_page->status.value(), Status::failed) << retries;
        // The last attempt's web view, given up with the page, finishes after all: the page
        // stays failed (its web view is no longer shown).
        m_page->webViewDidFinish(m_views.back());
        // Several turns, so that a late finish that was wrongly accepted would have changed the
        // status by now.
        for (int turn = 0; turn < 4; ++turn) {
            blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        }
        EXPECT_EQ(m_page->status.value(), Status::failed) << retries;
        ASSERT_EQ(m_views.size(), std::size_t(retries + 1));
        for (const auto& view : m_views) {
            EXPECT_TRUE(view->removed);
            EXPECT_GE(view->stops, 1);
        }
    }
}

TEST_F(EPUBPageViewTest, aRetryThatFinishesLoadsThePage) {
    auto& clock = m_clock;
    auto setup = startSetup();
    waitForAttempt(1);
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(500ms);
    waitForAttempt(2);
    m_page->webViewDidFinish(m_views[1]);
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
    EXPECT_TRUE(m_views[0]->removed);
    EXPECT_FALSE(m_views[1]->removed);
    EXPECT_EQ(m_page->pageWebView(), m_views[1]);
}

TEST_F(EPUBPageViewTest, anUnreadableResourceFailsAtOnce) {
    // The file does not exist, so reading fails before there is a document to hand to the web
    // view.
    m_resource->fullHref = m_folder.path() + QStringLiteral("/OEBPS/missing.xhtml");
    try {
        blockingWait(startSetup());
        ADD_FAILURE() << "no error";
    } catch (const PageViewError& error) {
        EXPECT_EQ(error.errorCase(), PageViewError::Case::cannotLoadHTML);
        EXPECT_EQ(error.path(), *m_resource->fullHref);
    }
    EXPECT_EQ(m_page->status.value(), Status::failed);
    // No second attempt: waiting longer cannot make the file readable, so the error goes straight
    // to the caller of setup.
    EXPECT_EQ(m_views.size(), 1u);
}

TEST_F(EPUBPageViewTest, aPictureInTheSpineIsShownAsAPage) {
    // JPEG bytes are no UTF-8 text: read as a document, the page could never load.
    const QString picture = m_folder.path() + QStringLiteral("/OEBPS/images/page 1.jpg");
    QDir().mkpath(QFileInfo(picture).path());
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("ffd8ffe000104a46494600ff"));
    file.close();
    // The space in the name has to become %20 when the name is used as a URL in the page.
    m_resource->href = QStringLiteral("images/page 1.jpg");
    m_resource->fullHref = picture;
    m_resource->mediaType = ePUB::MediaType::jpg();
    auto setup = startSetup();
    waitForAttempt(1);
    // The page has an address of its own beside the picture, which the page reaches as a file.
    EXPECT_EQ(QFileInfo(m_views[0]->resourcePath).path(), QFileInfo(picture).path());
    EXPECT_NE(m_views[0]->resourcePath, picture);
    // A bare file name is enough, because the page's address lies in the picture's folder.
    EXPECT_TRUE(m_views[0]->loads[0].contains(QStringLiteral("<img src=\"page%201.jpg\"")));
    EXPECT_TRUE(m_views[0]->loads[0].contains(QStringLiteral("href=\"/bundle/Style.css\"")));
    m_page->webViewDidFinish(m_views[0]);
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
}

TEST_F(EPUBPageViewTest, aNewerSetupEndsTheOlderOneAtOnceAndKeepsThePage) {
    auto& clock = m_clock;
    auto older = startSetup();
    waitForAttempt(1);
    // The older setup is now inside its render wait, the point at which the newer one must break
    // it off.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));

    const QString twoPath = m_folder.path() + QStringLiteral("/OEBPS/two.xhtml");
    QFile file(twoPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html xmlns=\"x\"><head></head><body>two</body></html>");
    file.close();
    // A copy, so that changing the href and path leaves the older setup's resource as it is.
    auto two = std::make_shared<ePUB::Resource>(*m_resource);
    two->href = QStringLiteral("two.xhtml");
    two->fullHref = twoPath;
    auto newer = Platform::Task<void>::on(Platform::MainActor::shared(),
                                          [page = m_page, two, reader = m_reader] { return page->setup(two, 2, reader); });
    waitForAttempt(2);
    // Without any time passing, the older setup is over; only the newer one waits.
    ASSERT_TRUE(eventually([&] { return older.isFinished(); }));
    // One timer, not two: the older wait took its timer with it.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    // The newer page times out once and retries its own resource, never the older one.
    clock.advance(500ms);
    waitForAttempt(3);
    EXPECT_EQ(m_views[2]->resourcePath, twoPath);
    m_page->webViewDidFinish(m_views[2]);
    blockingWait(newer);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
    EXPECT_EQ(m_page->pageNumber(), 2);
    EXPECT_EQ(m_page->pageWebView(), m_views[2]);
    // One web view from the older setup and two from the newer; a retry by the older one would
    // make a fourth.
    EXPECT_EQ(m_views.size(), 3u);
}

TEST_F(EPUBPageViewTest, aLateLoadOfAGivenUpWebViewDoesNotLoadThePage) {
    auto& clock = m_clock;
    auto setup = startSetup();
    waitForAttempt(1);
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(500ms);
    waitForAttempt(2);
    // The first attempt's web view, already removed, finishes after all.
    m_page->webViewDidFinish(m_views[0]);
    // Gives the late finish time to be handled before the checks that nothing changed.
    for (int turn = 0; turn < 4; ++turn) {
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
    }
    EXPECT_EQ(m_page->status.value(), Status::loading);
    EXPECT_FALSE(setup.isFinished());
    // Not even the announcement of a load: the delegate hears of the page when the awaited web
    // view finishes.
    EXPECT_TRUE(m_journal->events.isEmpty());
    m_page->webViewDidFinish(m_views[1]);
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
}

TEST_F(EPUBPageViewTest, withAFadeTheDelegateHearsFirstAndThePageLoadsWhenTheFadeEnds) {
    // A length above zero starts a fade; how long it lasts here is up to the gate.
    m_configuration->onLoadFadeInAnimationDuration = 0.2;
    auto setup = startSetup();
    waitForAttempt(1);
    m_page->webViewDidFinish(m_views[0]);
    ASSERT_TRUE(eventually([&] { return m_journal->events.size() == 2; }));
    // Still 1, loading: with a fade the delegate is told before the status changes, the other way
    // round from a load without one.
    EXPECT_EQ(m_journal->events.last(), QStringLiteral("did:1"));
    EXPECT_EQ(m_page->status.value(), Status::loading);
    m_views[0]->fade.open();
    blockingWait(setup);
    EXPECT_EQ(m_page->status.value(), Status::loaded);
    EXPECT_EQ(m_views[0]->alpha, 1);
}

TEST_F(EPUBPageViewTest, clearingSnapshotsAndLoadsThatCannotBeHandled) {
    EXPECT_THROW(blockingWait(m_page->takeSnapshot(QRectF(0, 0, 1, 1), std::nullopt)), PageViewError);

    m_journal->replacement = QStringLiteral("replaced ");
    auto setup = startSetup();
    waitForAttempt(1);
    EXPECT_TRUE(m_views[0]->loads[0].startsWith(QStringLiteral("replaced ")));
    m_page->webViewDidFinish(m_views[0]);
    blockingWait(setup);
    EXPECT_EQ(blockingWait(m_page->takeSnapshot(QRectF(0, 0, 2, 2), 2.0)).image().width(), 2);

    blockingWait(m_page->clear());
    EXPECT_EQ(m_page->status.value(), Status::idle);
    EXPECT_FALSE(m_page->pageNumber());
    EXPECT_FALSE(m_page->reader());
    // Clearing keeps the web view but hides it, and the last script empties its document.
    EXPECT_EQ(m_views[0]->alpha, 0);
    EXPECT_EQ(m_views[0]->scripts.last(), QStringLiteral("document.documentElement.remove()"));
    // A load that finishes after clearing (a reload) finds no reader.
    m_page->webViewDidFinish(m_views[0]);
    // The finish is handled in a task of its own, so the status changes some time after the call.
    ASSERT_TRUE(eventually([&] { return m_page->status.value() == Status::failed; }));
}

TEST_F(EPUBPageViewTest, scrollingToOffsetsAnchorsAndTheEnd) {
    auto setup = startSetup();
    waitForAttempt(1);
    m_page->webViewDidFinish(m_views[0]);
    blockingWait(setup);
    const auto view = m_views[0];
    QString anchorReply;
    view->reply = [&anchorReply](const QString&) -> QVariant { return anchorReply; };
    // Runs what the page view started and gives the offsets it set since the last call.
    auto settle = [&]() {
        // Handling an anchor first waits for the script's reply and then scrolls, so two turns are
        // run before the offsets are read.
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        const QList<QPointF> offsets = view->offsets;
        // Emptied after reading, so a row is not credited with an earlier row's scroll.
        view->offsets.clear();
        return offsets;
    };

    struct Anchor {
        ScrollDirection direction;
        const char* reply;
        bool avoidBeginning;
        QList<QPointF> offsets;
    };
    // With avoidBeginning, a vertical page 800 points high leaves an offset of 399 alone and
    // scrolls to 400; the rows with 10 show that the two horizontal directions do not apply this
    // limit. The direction also picks the axis: x for horizontal, y for the others. A reply that
    // is no number counts as 0.
    const Anchor anchors[] = {
        {ScrollDirection::vertical, "399", true, {}},
        {ScrollDirection::vertical, "400", true, {QPointF(0, 400)}},
        {ScrollDirection::defaultVertical, "10", false, {QPointF(0, 10)}},
        {ScrollDirection::horizontal, "10", true, {QPointF(10, 0)}},
        {ScrollDirection::horizontalWithVerticalContent, "10", true, {QPointF(0, 10)}},
        {ScrollDirection::vertical, "no number", false, {QPointF(0, 0)}},
    };
    for (const Anchor& anchor : anchors) {
        m_configuration->scrollDirection = anchor.direction;
        anchorReply = QString::fromUtf8(anchor.reply);
        m_page->handleAnchor(QStringLiteral("a"), anchor.avoidBeginning, true);
        EXPECT_EQ(settle(), anchor.offsets) << anchor.reply << " " << int(anchor.direction);
    }
    // An empty anchor is ignored although the script would have answered.
    m_page->handleAnchor(QString(), false, true);
    EXPECT_TRUE(settle().isEmpty());

    struct Bottom {
        ScrollDirection direction;
        QSizeF content;
        QList<QPointF> offsets;
    };
    // The end is content minus bounds, which are 300 by 800: 2000 - 800 = 1200 down, or 900 - 300
    // = 600 across. A page shorter than the bounds gives a negative value, 500 - 800 = -300, and
    // stays where it is.
    const Bottom bottoms[] = {
        {ScrollDirection::vertical, QSizeF(300, 2000), {QPointF(0, 1200)}},
        {ScrollDirection::vertical, QSizeF(300, 500), {}},
        {ScrollDirection::horizontal, QSizeF(900, 800), {QPointF(600, 0)}},
        {ScrollDirection::horizontal, QSizeF(200, 800), {}},
        // Here y is looked at, which is 0: it scrolls even to a negative x.
        {ScrollDirection::horizontalWithVerticalContent, QSizeF(200, 800), {QPointF(-100, 0)}},
    };
    for (const Bottom& bottom : bottoms) {
        m_configuration->scrollDirection = bottom.direction;
        view->content = bottom.content;
        m_page->scrollPageToBottom();
        EXPECT_EQ(settle(), bottom.offsets) << int(bottom.direction);
    }
}

TEST_F(EPUBPageViewTest, navigationSideEffectsReachTheReaderScreensPlayerAndSystem) {
    auto container = std::make_shared<FakeContainer>();
    container->readerValue = m_reader;
    m_reader->setReaderContainer(container);
    auto player = std::make_shared<FakePlayer>();
    m_reader->setReaderAudioPlayer(player);
    QStringList heard;
    // The listener's class, "note", is also the scheme of the URL that reports a click on it.
    m_configuration->classBasedOnClickListeners = {ClassBasedOnClickListener(
        QStringLiteral("note"), QStringLiteral("a"), QStringLiteral("href"), true,
        [&heard](std::optional<QString> content, QPointF point) {
            heard << QStringLiteral("%1@%2,%3").arg(content.value_or(QStringLiteral("-"))).arg(point.x()).arg(point.y());
        })};
    // The order gives the page numbers: "two.xhtml" comes second, hence the 2 in "2#深い" below.
    for (const char* href : {"one.xhtml", "two.xhtml"}) {
        auto resource = std::make_shared<ePUB::Resource>();
        resource->href = QString::fromUtf8(href);
        ePUB::Spine::Item item;
        item.resource = resource;
        m_reader->book()->spine.spineReferences.append(item);
    }
    QList<QUrl> opened;
    // Records the links that would otherwise go to the system, so no browser opens.
    m_page->setSystemOpener([&opened](const QUrl& url) { opened << url; });
    auto setup = startSetup();
    waitForAttempt(1);
    m_page->webViewDidFinish(m_views[0]);
    blockingWait(setup);

    auto navigate = [this](const char* url, bool userActivated) {
        const NavigationInput input = m_page->navigationInput(QUrl(QString::fromUtf8(url)), userActivated, false,
                                                              QStringLiteral("kaviro-book"));
        const NavigationDecision decision = decideNavigation(input);
        m_page->performNavigation(decision);
        // The page change may run as a task, so it gets a turn before the next URL.
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        return decision.policy;
    };
    EXPECT_EQ(navigate("kaviro-book://book/two.xhtml", true), NavigationDecision::Policy::cancel);
    // Into another chapter at an element: its page, and the element's id decoded.
    EXPECT_EQ(navigate("kaviro-book://book/two.xhtml#%E6%B7%B1%E3%81%84", true), NavigationDecision::Policy::cancel);
    EXPECT_EQ(navigate("kaviro-book://book/one.xhtml", true), NavigationDecision::Policy::cancel); // this page
    // The URL names just the fragment; the href in front of it comes from the page.
    EXPECT_EQ(navigate("play-audio:///frag-7", false), NavigationDecision::Policy::cancel);
    // The path holds the text and the click's position: it is heard as "the note", decoded, at 3,
    // 4.
    EXPECT_EQ(navigate("note:///the%20note/clientX=3&clientY=4", false), NavigationDecision::Policy::cancel);
    EXPECT_EQ(navigate("https://example.org/", true), NavigationDecision::Policy::cancel);
    // Cancelled like the one above, but not opened: a link outside the book needs a user's action.
    EXPECT_EQ(navigate("https://example.org/scripted", false), NavigationDecision::Policy::cancel);
    // Two entries for three chapter links: the one to the page itself changes nothing.
    EXPECT_EQ(container->center->pages, (QStringList{QStringLiteral("two.xhtml"), QString::fromUtf8("2#深い")}));
    EXPECT_EQ(player->played, QStringList{QStringLiteral("one.xhtml#frag-7")});
    EXPECT_EQ(heard, QStringList{QStringLiteral("the note@3,4")});
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
}

TEST_F(EPUBPageViewTest, aLoadReadsAloudOnAndShowsTheEndOfAPageEnteredBackwards) {
    auto container = std::make_shared<FakeContainer>();
    container->readerValue = m_reader;
    m_reader->setReaderContainer(container);
    auto player = std::make_shared<FakePlayer>();
    m_reader->setReaderAudioPlayer(player);
    m_configuration->enableTTS = true;
    struct Case {
        ScrollDirection direction;
        ScrollScrubberDirection scroll;
        bool scrolling;
        bool playing;
        bool shown; // a neighbour's load (or a reload of the page left) reads nothing
        bool showsEnd;
    };
    // The end is shown when a scroll is going on and its direction is down for a vertical page or
    // right for a horizontal one. The third row has no scroll under way, the fourth scrolls up,
    // and the last has the mixed direction, which is left at its start.
    const Case cases[] = {
        {ScrollDirection::vertical, ScrollScrubberDirection::down, true, true, true, true},
        {ScrollDirection::vertical, ScrollScrubberDirection::down, true, true, false, true},
        {ScrollDirection::defaultVertical, ScrollScrubberDirection::down, false, false, true, false},
        {ScrollDirection::vertical, ScrollScrubberDirection::up, true, false, true, false},
        {ScrollDirection::horizontal, ScrollScrubberDirection::right, true, false, true, true},
        {ScrollDirection::horizontalWithVerticalContent, ScrollScrubberDirection::right, true, false, true, false},
    };
    for (const Case& testCase : cases) {
        m_views.clear();
        m_configuration->scrollDirection = testCase.direction;
        container->center->direction = testCase.scroll;
        container->center->scrolling = testCase.scrolling;
        // Another page view, made without a web view factory, takes the screen when this page is
        // only a neighbour.
        container->center->shown = std::make_shared<CellOf>(testCase.shown ? m_page : EPUBPageView::make({}));
        player->isPlaying = testCase.playing;
        player->sentencesRead = 0;
        auto setup = startSetup();
        waitForAttempt(1);
        // A new setup takes the readiness of the previous case away again.
        EXPECT_FALSE(m_page->isReadyToReadAloud()) << "no sentences before the load";
        m_views[0]->content = QSizeF(900, 2000);
        m_page->webViewDidFinish(m_views[0]);
        blockingWait(setup);
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
        EXPECT_TRUE(m_page->isReadyToReadAloud());
        EXPECT_EQ(m_views[0]->offsets.size(), testCase.showsEnd ? 1 : 0) << int(testCase.direction);
        // Reading on needs both a player that is playing and this page on screen; showing the end
        // needs neither.
        EXPECT_EQ(player->sentencesRead, testCase.playing && testCase.shown ? 1 : 0) << int(testCase.direction);
    }
}

TEST_F(EPUBPageViewTest, aLoadStartsTheReadingAloudWithoutWaitingForIt) {
    auto container = std::make_shared<FakeContainer>();
    container->readerValue = m_reader;
    m_reader->setReaderContainer(container);
    container->center->shown = std::make_shared<CellOf>(m_page);
    auto player = std::make_shared<FakePlayer>();
    player->isPlaying = true;
    player->reading = Platform::Testing::Gate(); // the reading takes its time (a page turn, say)
    m_reader->setReaderAudioPlayer(player);
    m_configuration->enableTTS = true;
    auto setup = startSetup();
    waitForAttempt(1);
    m_page->webViewDidFinish(m_views[0]);
    // Kept as a value and checked later: leaving the test here would leave the reading stuck at
    // the closed gate, and setup perhaps with it.
    const bool loadedWhileReading =
        eventually([&] { return m_page->status.value() == EPUBPageView::Status::loaded; });
    EXPECT_TRUE(eventually([&] { return player->sentencesRead == 1; })) << "the shown page reads on";
    EXPECT_EQ(player->sentencesDone, 0);
    // Opened before the wait for setup, which would hang here if the load did depend on the
    // reading.
    player->reading.open();
    blockingWait(setup);
    EXPECT_TRUE(loadedWhileReading) << "the page's load waited for the reading";
    EXPECT_EQ(m_views.size(), 1u) << "no second attempt";
    EXPECT_TRUE(eventually([&] { return player->sentencesDone == 1; }));
}

TEST_F(EPUBPageViewTest, typedCallsReadTheirRepliesAndFallBackToTheirDefaults) {
    // Without a web view every call gives its default and touches nothing.
    EXPECT_EQ(blockingWait(m_page->getAnchorOffset(QStringLiteral("a"))), 0);
    EXPECT_FALSE(blockingWait(m_page->getReadingTime()));
    EXPECT_FALSE(blockingWait(m_page->performJavaScript(QStringLiteral("1"))));

    auto setup = startSetup();
    waitForAttempt(1);
    m_page->webViewDidFinish(m_views[0]);
    blockingWait(setup);
    const auto view = m_views[0];
    view->scripts.clear();
    // Numbers come back as text, one with a fraction and one with a plus sign, and are parsed by
    // the calls. Scripts not named here throw, as broken ones do.
    view->reply = [](const QString& script) -> QVariant {
        if (script.startsWith(QLatin1String("getAnchorOffset"))) {
            return QStringLiteral("120.5");
        }
        if (script == QLatin1String("getReadingTime()")) {
            return QStringLiteral("+12");
        }
        if (script.startsWith(QLatin1String("getSentenceWithIndex"))) {
            return QString(); // no more sentences
        }
        if (script.startsWith(QLatin1String("removeHighlightById"))) {
            return QStringLiteral("the words");
        }
        throw std::runtime_error("ReferenceError");
    };
    // The apostrophe has to be escaped, or it would end the script's string early.
    EXPECT_DOUBLE_EQ(blockingWait(m_page->getAnchorOffset(QStringLiteral("it's"))), 120.5);
    EXPECT_EQ(blockingWait(m_page->getReadingTime()), 12);
    // An empty reply means there is no further sentence, so the call gives no value rather than an
    // empty text.
    EXPECT_FALSE(blockingWait(m_page->getSentenceWith(QStringLiteral("playing"))));
    EXPECT_EQ(blockingWait(m_page->removeHighlightById(QStringLiteral("h1"))), QStringLiteral("the words"));
    EXPECT_FALSE(blockingWait(m_page->getBodyText())); // a script error: no text
    // The script throws here too, but a call with no result keeps that to itself.
    EXPECT_NO_THROW(blockingWait(m_page->audioMarkID(QStringLiteral("f1"))));
    EXPECT_NO_THROW(blockingWait(m_page->setMediaOverlayStyle(QStringLiteral("mediaOverlayStyle1"))));
    // A caller's own script is different: its error is passed on.
    EXPECT_THROW(blockingWait(m_page->performJavaScript(QStringLiteral("broken()"))), std::runtime_error);
    // The first seven are the typed calls in order; the raw script comes after them.
    EXPECT_EQ(view->scripts.mid(0, 7),
              (QStringList{QStringLiteral("getAnchorOffset('it\\'s', false)"), QStringLiteral("getReadingTime()"),
                           QStringLiteral("getSentenceWithIndex('playing')"), QStringLiteral("removeHighlightById('h1')"),
                           QStringLiteral("getBodyText()"), QStringLiteral("audioMarkID('epub-media-overlay-playing','f1')"),
                           QStringLiteral("setMediaOverlayStyle(\"mediaOverlayStyle1\")")}));
}

} // namespace
