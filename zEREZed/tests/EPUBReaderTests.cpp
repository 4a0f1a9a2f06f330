/*
 * Tests an EPUBReader against a small in-memory book and fake screen objects that record what the
 * reader asks of them. The fixture describes the book, makeReader builds a reader from that
 * description, and attach links it to a fake container and registers the default preferences.
 * Setters store their value at once, while screen changes run later as tasks on the main actor, so
 * a test drains the main actor before it looks at the fakes. Preferences go to a defaults file in
 * the fixture's temporary directory, which is shared by the readers made within one test.
 */
#include "TestBooks.h"

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderError.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/NotificationCenter.h>
#include <Platform/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zEREZed;
using zEREZed::testbooks::BookFiles;
using zEREZed::testbooks::MemoryDecompressor;
namespace Key = zEREZed::PreferenceKey;

namespace {

// Reports whatever scroll offset the test sets. The close test expects its y value back as the
// saved position's pageOffsetY.
struct FakeWebView : ReaderWebView {
    QPointF offset;
    QPointF contentOffset() const override { return offset; }
};

// Stands in for the page on screen: instead of styling anything, each setter appends its argument
// to a list, so a test can check the values, their order and how often they were sent.
struct FakePageView : ReaderPageView {
    // Held weakly, so the page does not keep its web view alive. A test that wants webView() to
    // return something must hold its own shared_ptr for as long as the reader may ask.
    std::weak_ptr<ReaderWebView> web;
    QList<bool> nightModes;
    QStringList fontNames;
    QStringList fontSizes;
    std::shared_ptr<ReaderWebView> webView() const override { return web.lock(); }
    Platform::Async<void> setNightMode(bool enabled) override {
        nightModes.append(enabled);
        co_return;
    }
    Platform::Async<void> setFontName(QString name) override {
        fontNames.append(name);
        co_return;
    }
    Platform::Async<void> setFontSize(QString name) override {
        fontSizes.append(name);
        co_return;
    }
};

struct FakeCell : ReaderPageCell {
    std::shared_ptr<FakePageView> view = std::make_shared<FakePageView>();
    std::shared_ptr<ReaderPageView> pageView() override { return view; }
};

// One type plays both the page indicator and the scrubber, and the single override counts calls
// made through either interface. FakeCenter creates two separate instances, so the counts stay
// apart.
struct FakeRecolorable : ReaderPageIndicatorView, ReaderScrollScrubber {
    int reloads = 0;
    void reloadColors() override { ++reloads; }
};

struct FakeCenter : ReaderContentViewController {
    std::shared_ptr<FakeCell> cell = std::make_shared<FakeCell>();
    std::shared_ptr<FakeRecolorable> indicator = std::make_shared<FakeRecolorable>();
    std::shared_ptr<FakeRecolorable> scrubber = std::make_shared<FakeRecolorable>();
    // An arbitrary page that differs from zero, so a saved position holding 4 must have come from
    // this screen and not from a default.
    int pageNumber = 4;
    int navBarConfigurations = 0;
    // The outer optional is empty until the setter is called; the inner one is empty if the reader
    // passed no colour. That keeps "never set" apart from "set to nothing".
    std::optional<std::optional<QColor>> background;
    QList<ScrollDirection> directions;

    std::shared_ptr<ReaderPageCell> currentPage() const override { return cell; }
    int currentPageNumber() const override { return pageNumber; }
    std::shared_ptr<ReaderPageIndicatorView> pageIndicatorView() const override { return indicator; }
    std::shared_ptr<ReaderScrollScrubber> scrollScrubber() const override { return scrubber; }
    bool hasCollectionView() const override { return true; }
    void setCollectionViewBackgroundColor(std::optional<QColor> color) override { background = color; }
    void configureNavBar() override { ++navBarConfigurations; }
    void setScrollDirection(ScrollDirection direction) override { directions.append(direction); }

    // Each animation: its duration and how many colour changes it made.
    QList<std::pair<double, int>> animations;
    // Optional hook that runs after the changes are made and recorded but before the coroutine
    // finishes, so a test can see what had already happened at that moment.
    std::function<void()> atAnimationEnd;
    Platform::Async<void> animate(double duration, std::function<void()> changes) override {
        // The counters are summed before and after the changes run, and the difference is
        // recorded. One nav bar update plus one reload each for indicator and scrubber gives 3.
        // The background colour has no counter and is not part of that number.
        const int before = navBarConfigurations + indicator->reloads + scrubber->reloads;
        changes();
        animations.append({duration, navBarConfigurations + indicator->reloads + scrubber->reloads - before});
        if (atAnimationEnd) {
            atAnimationEnd();
        }
        co_return;
    }
};

// Made for a reader as the reader screen is: links itself, then registers the defaults.
struct FakeContainer : ReaderContainerViewController {
    // Filled in by attach before the container is handed to the reader, so reader() already has an
    // answer while the two are being linked.
    std::shared_ptr<EPUBReader> heldReader;
    std::shared_ptr<FakeCenter> center = std::make_shared<FakeCenter>();
    std::shared_ptr<EPUBReader> reader() const override { return heldReader; }
    std::shared_ptr<ReaderContentViewController> centerViewController() const override { return center; }
};

// Keeps the immediate flag of each stop call, so the list shows both how often the player was
// stopped and in which way.
struct FakeAudioPlayer : ReaderAudioPlayer {
    QList<bool> stops;
    void stop(bool immediate) override { stops.append(immediate); }
};

struct FakeDelegate : EPUBReaderDelegate {
    int closes = 0;
    void ePUBReaderDidClose(EPUBReader&) override { ++closes; }
};

// Queues an empty task on the main actor and blocks until it has run. Tasks queued earlier are
// expected to be done by then, but work that such a task starts itself may land behind the empty
// one and need a second drain.
void drainMainActor() {
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
}

class EPUBReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before a reader touches the defaults. GoogleTest builds a new fixture for each
        // test, so each gets its own directory and no stored preference carries over to the next.
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        // The smallest book the tests need: a table of contents and one chapter. The hrefs here
        // are relative to the OEBPS folder, while the entries in extra use the full path inside
        // the archive.
        files.manifest = QStringLiteral(
            "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
            "<item id=\"c\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>");
        files.spine = QStringLiteral("<itemref idref=\"c\"/>");
        files.extra.insert(QStringLiteral("OEBPS/Text/ch1.xhtml"), "<html>one</html>");
        files.extra.insert(QStringLiteral("OEBPS/toc.ncx"), "<ncx><navMap/></ncx>");
    }

    // Reads the book description at the time of the call, so a test has to change files first. The
    // archive's name, Story.epub, later serves as the key for the saved position.
    std::shared_ptr<EPUBReader> makeReader(std::optional<QString> identifier = QStringLiteral("b1")) {
        decompressor = std::make_shared<MemoryDecompressor>(QStringLiteral("/x/Story.epub"), files.files());
        return EPUBReader::make(decompressor, std::make_shared<ReaderConfiguration>(identifier, false),
                                dir.filePath(QStringLiteral("book")));
    }

    // Keeps the order link first, register second, so the reader already has its container when
    // the defaults are registered. Tests that want a reader without a screen skip this call.
    std::shared_ptr<FakeContainer> attach(const std::shared_ptr<EPUBReader>& reader) {
        auto container = std::make_shared<FakeContainer>();
        container->heldReader = reader;
        reader->setReaderContainer(container);
        reader->registerDefaults(ReaderUserDefaults::standardDefaults());
        return container;
    }

    Platform::UserDefaults& standard() { return Platform::UserDefaults::standard(); }

    QTemporaryDir dir;
    BookFiles files;
    std::shared_ptr<MemoryDecompressor> decompressor;
};

} // namespace

TEST_F(EPUBReaderTest, AReaderIsNotMadeForABookThatListsNothing) {
    auto empty = std::make_shared<MemoryDecompressor>(QStringLiteral("/x/a.epub"), QMap<QString, QByteArray>());
    try {
        EPUBReader::make(empty, std::make_shared<ReaderConfiguration>(std::nullopt, false));
        // ADD_FAILURE records the failure without throwing, so reaching it does not lead into the
        // catch block below.
        ADD_FAILURE();
    } catch (const ReaderError& error) {
        EXPECT_EQ(error.errorCase(), ReaderError::Case::bookNotAvailable);
    }
}

TEST_F(EPUBReaderTest, BookOperationsGoThroughTheParser) {
    const auto reader = makeReader();
    // Checked before the calls below: a newly made reader has a book object but no name in it yet.
    EXPECT_FALSE(reader->book()->name);
    EXPECT_EQ(Platform::blockingWait(reader->getTitle()), "Generated");
    EXPECT_EQ(Platform::blockingWait(reader->getAuthorName()), "Ann");
    const auto chapter = reader->book()->resources.findById(QStringLiteral("c"));
    EXPECT_EQ(Platform::blockingWait(reader->getData(chapter)), "<html>one</html>");

    // This resource has no id and was not taken from the book, so its data has to be found by href
    // alone, here the full path inside the archive.
    auto hrefOnly = std::make_shared<ePUB::Resource>();
    hrefOnly->href = QStringLiteral("OEBPS/Text/ch1.xhtml");
    EXPECT_EQ(Platform::blockingWait(reader->getData(hrefOnly)), "<html>one</html>");
    // A path that leads out of the book must end in a ReaderError instead of returning data.
    auto outside = std::make_shared<ePUB::Resource>();
    outside->href = QStringLiteral("../secret");
    EXPECT_THROW(Platform::blockingWait(reader->getData(outside)), ReaderError);

    const ePUB::BookPtr book = Platform::blockingWait(reader->readEpub());
    EXPECT_EQ(book->numberOfSpineReferences(), 1);
    // Compares pointers: both calls must hand out the same configuration object, not two equal
    // ones.
    EXPECT_EQ(reader->sharedWebViewConfiguration(), reader->sharedWebViewConfiguration());
    EXPECT_EQ(reader->sharedWebViewConfiguration()->dataDetectorTypes, WebViewConfiguration::DataDetectorTypes::links);
}

TEST_F(EPUBReaderTest, WithoutContainerPreferencesAreFlatAndThereIsNoSavedPosition) {
    const auto reader = makeReader(QStringLiteral("b1"));
    Platform::blockingWait(reader->loadMetadata());
    reader->setNightMode(true);
    reader->setCurrentMenuIndex(2);
    EXPECT_TRUE(standard().boolForKey(Key::nightMode));
    EXPECT_EQ(standard().integerForKey(Key::currentTOCMenu), 2);
    // With no container the values sit directly under their plain keys, and the dictionary for
    // identifier b1 is not created even though the reader has that identifier.
    EXPECT_FALSE(standard().object(QStringLiteral("zEREZed.userdefaults.identifier.b1")).isValid());
    // Without a container this call is dropped silently: nothing can be read back, and nothing
    // appears under the book's file name either.
    reader->setSavedPositionForCurrentBook(QVariantMap{{QStringLiteral("pageNumber"), 1}});
    EXPECT_FALSE(reader->savedPositionForCurrentBook());
    EXPECT_FALSE(standard().object(QStringLiteral("Story.epub")).isValid());
    EXPECT_FALSE(reader->needsRTLChange());
}

TEST_F(EPUBReaderTest, AttachedReaderKeepsItsPreferencesUnderItsIdentifier) {
    const auto reader = makeReader(QStringLiteral("b1"));
    const auto container = attach(reader);
    EXPECT_EQ(reader->currentFontSize(), ReaderFontSize::m);
    EXPECT_EQ(reader->currentScrollDirection(), 3);
    EXPECT_EQ(reader->currentAudioRate(), 1);
    reader->setCurrentHighlightStyle(2);
    reader->setCurrentMediaOverlayStyle(MediaOverlayStyle::underline);
    const auto stored = standard().dictionaryForKey(QStringLiteral("zEREZed.userdefaults.identifier.b1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(Key::currentHighlightStyle).toInt(), 2);
    EXPECT_EQ(stored->value(Key::currentFontFamily).toInt(), 0);
    EXPECT_EQ(reader->currentMediaOverlayStyle(), MediaOverlayStyle::underline);
    // The counterpart of the flat case: once attached, the value lives inside the identifier's
    // dictionary and the plain key stays unset.
    EXPECT_FALSE(standard().object(Key::currentHighlightStyle).isValid());
}

TEST_F(EPUBReaderTest, StoredValuesOutOfRangeFallBack) {
    const auto reader = makeReader();
    const auto container = attach(reader);
    // Opens the same store the attached reader uses, since makeReader defaults to b1. Writing to
    // it directly allows values that the typed setters do not offer.
    ReaderUserDefaults store(QStringLiteral("b1"));
    store.set(9, Key::currentFontSize);
    store.set(9, Key::currentFontFamily);
    store.set(5, Key::mediaOverlayStyle);
    // A text where a number is expected reads back as menu index 0.
    store.set(QStringLiteral("x"), Key::currentTOCMenu);
    EXPECT_EQ(reader->currentFontSize(), ReaderFontSize::m);
    EXPECT_EQ(reader->currentFont(), ReaderFont::andada);
    EXPECT_EQ(reader->currentMediaOverlayStyle(), MediaOverlayStyle::default_);
    EXPECT_EQ(reader->currentMenuIndex(), 0);

    // An unknown direction is stored and returned unchanged. The fallback happens when it is
    // applied: 7 reaches the screen as defaultVertical, whereas 1 below becomes horizontal.
    reader->setCurrentScrollDirection(7);
    EXPECT_EQ(reader->currentScrollDirection(), 7);
    drainMainActor();
    EXPECT_EQ(container->center->directions, QList<ScrollDirection>{ScrollDirection::defaultVertical});
    reader->setCurrentScrollDirection(1);
    drainMainActor();
    EXPECT_EQ(container->center->directions.last(), ScrollDirection::horizontal);
}

TEST_F(EPUBReaderTest, NightModeIsAppliedToTheScreenThenAnnounced) {
    const auto reader = makeReader();
    int refreshes = 0;
    const auto token = Platform::NotificationCenter::defaultCenter().addObserver(
        EPUBReader::needRefreshPageMode, [&](const QString&, const QVariant&) { ++refreshes; });

    reader->setNightMode(true); // no screen: only stored
    drainMainActor();
    EXPECT_EQ(refreshes, 0);

    const auto container = attach(reader);
    auto& center = *container->center;
    // Collects the number of announcements seen at the end of each animation. A single 0 in the
    // list means one animation ran and nothing had been announced by then; the count of 1 checked
    // further down must therefore come afterwards.
    QList<int> refreshesAtAnimationEnd;
    center.atAnimationEnd = [&] { refreshesAtAnimationEnd.append(refreshes); };
    reader->setNightMode(true);
    drainMainActor();
    drainMainActor(); // the page's own night script runs in a task of its own, not waited for
    // The screen's colours change inside one 0.6 s animation, announced once it has ended.
    EXPECT_EQ(center.animations, (QList<std::pair<double, int>>{{0.6, 3}}));
    EXPECT_EQ(refreshesAtAnimationEnd, QList<int>{0});
    EXPECT_EQ(center.cell->view->nightModes, QList<bool>{true});
    EXPECT_EQ(center.indicator->reloads, 1);
    EXPECT_EQ(center.scrubber->reloads, 1);
    EXPECT_EQ(center.navBarConfigurations, 1);
    EXPECT_EQ(center.background, std::optional<QColor>(reader->configuration()->nightModeBackground));
    EXPECT_EQ(refreshes, 1);

    // Switching back restores a white background and announces again, taking the count from 1 to
    // 2. One drain is enough because the page's own night setting is not checked this time.
    reader->setNightMode(false);
    drainMainActor();
    EXPECT_EQ(center.background, std::optional<QColor>(QColor(Qt::white)));
    EXPECT_EQ(refreshes, 2);
}

TEST_F(EPUBReaderTest, FontFamilyAndSizeAreAppliedToThePageOnScreen) {
    const auto reader = makeReader();
    const auto container = attach(reader);
    reader->setCurrentFont(ReaderFont::raleway);
    // There is deliberately no drain between the two sizes. Both writes have to land before the
    // first task runs; draining in between would let that task send the name for xs instead.
    reader->setCurrentFontSize(ReaderFontSize::xs);
    reader->setCurrentFontSize(ReaderFontSize::xl);
    drainMainActor();
    EXPECT_EQ(reader->currentFont(), ReaderFont::raleway);
    EXPECT_EQ(container->center->cell->view->fontNames, QStringList{"raleway"});
    // Each size task reads the stored size when it runs: the last one written.
    EXPECT_EQ(container->center->cell->view->fontSizes, (QStringList{"textSizeFive", "textSizeFive"}));
}

TEST_F(EPUBReaderTest, RightToLeftChangeNeedsAnRtlSpineAndHorizontalScrolling) {
    struct Case {
        const char* direction;
        ScrollDirection scroll;
        bool expected;
    };
    // The first row meets both conditions and each other row breaks one: the direction is matched
    // with its exact case, so RTL does not count, and horizontal paging with vertical content is
    // not treated as horizontal.
    const Case cases[] = {
        {"rtl", ScrollDirection::horizontal, true},
        {"RTL", ScrollDirection::horizontal, false},
        {"rtl", ScrollDirection::horizontalWithVerticalContent, false},
        {"ltr", ScrollDirection::horizontal, false},
    };
    for (const Case& c : cases) {
        // Set before makeReader, which copies the book description. SetUp runs once for the whole
        // loop, so the rows share one defaults file and one identifier.
        files.spineAttributes = QStringLiteral("page-progression-direction=\"%1\"").arg(QString::fromUtf8(c.direction));
        const auto reader = makeReader();
        Platform::blockingWait(reader->loadMetadata());
        // Chosen before attach, so that linking and registering the defaults already see this
        // row's direction.
        reader->configuration()->scrollDirection = c.scroll;
        const auto container = attach(reader);
        EXPECT_EQ(reader->needsRTLChange(), c.expected) << c.direction;
    }
}

// A book whose reading order names nothing the book holds has no page to show: opening it
// fails and says so, instead of leaving the reader blank.
TEST_F(EPUBReaderTest, ABookWithoutAPageToShowDoesNotOpen) {
    // No manifest item has the id ghost, so the spine has an entry but it leads to no chapter.
    files.spine = QStringLiteral("<itemref idref=\"ghost\"/>");
    const auto reader = makeReader();
    try {
        // The failure has to come out of readEpub as a Platform::Error whose description holds the
        // expected words. An exception of another type would pass the catch and fail the test.
        Platform::blockingWait(reader->readEpub());
        ADD_FAILURE() << "the book opened";
    } catch (const Platform::Error& error) {
        EXPECT_TRUE(error.toNSError().localizedDescription().contains(QStringLiteral("no page to show")))
            << qPrintable(error.toNSError().localizedDescription());
    }
}

TEST_F(EPUBReaderTest, CloseSavesThePositionStopsTheAudioAndTellsTheDelegate) {
    const auto reader = makeReader();
    const auto container = attach(reader);
    Platform::blockingWait(reader->readEpub());
    reader->setReaderOpen(true);
    reader->setReaderReady(true);
    // Kept in a local until the end of the test because the page refers to it weakly; without it
    // there would be no offset to save.
    auto webView = std::make_shared<FakeWebView>();
    webView->offset = QPointF(0, 812.5);
    container->center->cell->view->web = webView;
    auto player = std::make_shared<FakeAudioPlayer>();
    reader->setReaderAudioPlayer(player);
    auto delegate = std::make_shared<FakeDelegate>();
    reader->setDelegate(delegate);
    // Moved away from 0 so that the reset done by close can be seen.
    reader->setCurrentMenuIndex(1);

    // The flags, the immediate audio stop, the menu reset and the delegate call are checked before
    // the drain, so they must be complete when close returns. The position is saved by a task and
    // can be read once the main actor has been drained.
    reader->close();
    EXPECT_FALSE(reader->isReaderOpen());
    EXPECT_FALSE(reader->isReaderReady());
    EXPECT_EQ(player->stops, QList<bool>{true});
    EXPECT_EQ(reader->currentMenuIndex(), 0);
    EXPECT_EQ(delegate->closes, 1);
    drainMainActor();
    const auto position = reader->savedPositionForCurrentBook();
    ASSERT_TRUE(position);
    EXPECT_EQ(position->value(QStringLiteral("pageNumber")).toInt(), 4);
    EXPECT_EQ(position->value(QStringLiteral("pageOffsetY")).toDouble(), 812.5);
    // The position is kept in the identifier's dictionary next to the preferences, under the
    // book's file name, so it belongs to both that identifier and that book.
    const auto stored = standard().dictionaryForKey(QStringLiteral("zEREZed.userdefaults.identifier.b1"));
    EXPECT_TRUE(stored->contains(QStringLiteral("Story.epub")));

    // Passing nullopt removes the stored position at once, with no drain needed.
    reader->setSavedPositionForCurrentBook(std::nullopt);
    EXPECT_FALSE(reader->savedPositionForCurrentBook());
}

TEST_F(EPUBReaderTest, ClosingANeverOpenedReaderSavesNothing) {
    const auto reader = makeReader();
    const auto container = attach(reader);
    Platform::blockingWait(reader->loadMetadata());
    container->center->cell->view->web = std::make_shared<FakeWebView>();
    reader->close();
    // Saving a position is main actor work, as the previous test shows, so the queue is emptied
    // before checking that none exists.
    drainMainActor();
    EXPECT_FALSE(reader->savedPositionForCurrentBook());
    EXPECT_EQ(reader->currentMenuIndex(), 0);
}
