/*
 * Opens generated books in a reader container and checks how pages move, keep their place and
 * answer keys. A test typically makes a reader, shows it and drives the content controller of the
 * container it gets back. The page's web view is a fake reached through `fakeOf`: tests set its
 * length and offset, and read back its resource and the offsets it was scrolled to. Work finishes
 * asynchronously, so a move is run to its end with `run` or polled with `waitUntil` before its
 * result is checked. Animations and time-outs wait for the test clock to be advanced.
 */
#include "ReadingSurfaceSupport.h"

#include <zEREZed/ReaderUserDefaults.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QWidget>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::fakeOf;
using ReadingSurface::ReadingSurfaceTest;
using ReadingSurface::run;
using ReadingSurface::waitUntil;

namespace {

// Keeps what `isReaderReady` answered at the moment of each call. Comparing the list with `{true}`
// therefore proves two things: the delegate was told exactly once, and the reader was already
// ready by then.
struct Listener final : EPUBReaderDelegate {
    void ePUBReaderDidFinishedLoading(EPUBReader& reader, const ePUB::BookPtr&) override {
        readyWhenTold.append(reader.isReaderReady());
    }
    QList<bool> readyWhenTold;
};

TEST_F(ReadingSurfaceTest, OpeningLinksTheReaderAndRegistersDefaultsBeforeReadingAPreference) {
    // A stored direction and a stored night mode in this configuration's own store.
    ReaderUserDefaults store(QStringLiteral("surface"));
    // Both values have to be stored before the reader is shown, since opening reads them. Opening
    // also fills in defaults for absent keys and must leave stored ones alone: font size 2 and
    // audio rate 1 appear below, while night mode stays true.
    store.set(1, PreferenceKey::currentScrollDirection);
    store.set(true, PreferenceKey::nightMode);
    auto reader = makeReader(ReadingSurface::chaptersBook(2));
    auto container = show(reader, false);

    EXPECT_EQ(reader->readerContainer(), container);
    const ReaderUserDefaults after(QStringLiteral("surface"));
    EXPECT_EQ(after.value(PreferenceKey::currentFontSize), QVariant(2));
    EXPECT_EQ(after.value(PreferenceKey::currentAudioRate), QVariant(1));
    EXPECT_EQ(after.value(PreferenceKey::nightMode), QVariant(true)); // kept
    // Read through the link: the configuration's own store, not the shared one.
    EXPECT_EQ(configuration->scrollDirection, ScrollDirection::horizontal);
    EXPECT_TRUE(reader->nightMode());
    EXPECT_EQ(container->preferredStatusBarStyle(), Platform::UIStatusBarStyle::lightContent);
    EXPECT_FALSE(Platform::UserDefaults::standard().object(PreferenceKey::nightMode).isValid());
    // `show` was told not to wait for the book, so loading is given its end here instead of being
    // cut off by the teardown.
    ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
}

TEST_F(ReadingSurfaceTest, StoredDirectionAndBarsSettleTheConfiguration) {
    struct Case {
        qint64 stored;
        ScrollDirection configured;
        bool hideBars;
        ScrollDirection expected;
        bool canChange;
    };
    // Row by row: a stored 1 replaces the configured vertical with horizontal; a stored 3 leaves
    // whichever direction was configured; 9 is no known direction and gives vertical, even over a
    // configured horizontal. With `horizontalWithVerticalContent` configured, the stored 1 is
    // ignored and the direction is locked.
    const Case cases[] = {
        {1, ScrollDirection::vertical, false, ScrollDirection::horizontal, true},
        {3, ScrollDirection::horizontal, false, ScrollDirection::horizontal, true},
        {3, ScrollDirection::defaultVertical, false, ScrollDirection::defaultVertical, true},
        {9, ScrollDirection::horizontal, true, ScrollDirection::vertical, true},
        {1, ScrollDirection::horizontalWithVerticalContent, false, ScrollDirection::horizontalWithVerticalContent, false},
    };
    for (const Case& c : cases) {
        // Opening writes the settled direction and the bar flags back into the configuration. A
        // fresh one for each row keeps one row's result from becoming the next row's input.
        configuration = makeConfiguration();
        configuration->scrollDirection = c.configured;
        configuration->hideBars = c.hideBars;
        ReaderUserDefaults(QStringLiteral("surface")).set(c.stored, PreferenceKey::currentScrollDirection);
        auto reader = makeReader(ReadingSurface::chaptersBook(2));
        auto container = show(reader);
        EXPECT_EQ(configuration->scrollDirection, c.expected) << c.stored;
        EXPECT_EQ(configuration->canChangeScrollDirection, c.canChange) << c.stored;
        const auto center = container->contentViewController();
        // The bar starts hidden in both settings. What `hideBars` changes is the tap flag, which
        // becomes its opposite, and the height of the page indicator, which drops from 20 to 0.
        EXPECT_EQ(container->centerNavigationController()->isNavigationBarHidden(), true);
        EXPECT_EQ(configuration->shouldHideNavigationOnTap, !c.hideBars);
        EXPECT_EQ(center->pageIndicatorHeight(), c.hideBars ? 0 : 20);
        EXPECT_EQ(center->collectionView()->numberOfItems(0), 2);
        reader->close();
    }
}

TEST_F(ReadingSurfaceTest, ABookReadAloudGetsItsPlayerBeforeThePagesLoad) {
    // These books carry no media overlays, so the speech setting alone is what brings the player;
    // with it off the count stays 0, as the next test checks. Container and reader must hand out
    // the same player object.
    configuration->enableTTS = true;
    auto reader = makeReader(ReadingSurface::chaptersBook(1));
    auto container = show(reader);
    EXPECT_EQ(playersMade, 1);
    ASSERT_NE(container->audioPlayer(), nullptr);
    EXPECT_EQ(reader->readerAudioPlayer(), container->audioPlayer());
    EXPECT_TRUE(reader->isReaderOpen());
}

TEST_F(ReadingSurfaceTest, PagesMoveAndTheLastCompletedMoveDecidesTheCurrentPage) {
    auto listener = std::make_shared<Listener>();
    auto reader = makeReader(ReadingSurface::chaptersBook(4));
    reader->setDelegate(listener);
    auto container = show(reader);
    const auto center = container->contentViewController();
    EXPECT_EQ(listener->readyWhenTold, QList<bool>{true}); // told after the first reload
    EXPECT_EQ(playersMade, 0); // no media overlays, no speech
    EXPECT_EQ(reader->readerAudioPlayer(), nullptr);
    ASSERT_TRUE(onPage(center, 1));
    // Page numbers count from 1, so the 0 before the first page stands for no page.
    EXPECT_EQ(center->previousPageNumber(), 0);
    EXPECT_EQ(center->nextPageNumber(), 2);
    EXPECT_EQ(center->pageWidth(), 400);
    EXPECT_EQ(center->pageHeight(), 600);
    EXPECT_EQ(center->pageIndicator()->totalMinutes, 4);
    EXPECT_EQ(center->pageIndicator()->totalPages, 3); // 1800 ÷ 600
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c1.xhtml")));
    // A page that has not reported its length yet has no count, rather than 0 ("-1 pages left").
    fakeOf(center->currentPageCell())->content = QSizeF(400, 0);
    // Counts again with the fake's length at 0. Dividing 0 by 600 would give 0 pages, so the count
    // is left empty instead. The length goes back to 1800 below for the moves that follow.
    center->pagesForCurrentPage(center->currentPageCell());
    EXPECT_EQ(center->pageIndicator()->totalPages, std::nullopt);
    fakeOf(center->currentPageCell())->content = QSizeF(400, 1800);

    // Two moves under way at once: both end on what the collection view shows last.
    auto third = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageWith(3, false); });
    // Started before the move to page 3 is waited for, so the two overlap. The later request
    // decides: page 2, with 1 and 3 as neighbours and the second chapter's file in the cell shown.
    auto second = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageWith(2, false); });
    Platform::blockingWait(third);
    Platform::blockingWait(second);
    ASSERT_TRUE(onPage(center, 2));
    EXPECT_EQ(center->previousPageNumber(), 1);
    EXPECT_EQ(center->nextPageNumber(), 3);
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c2.xhtml")));

    run([center] { return center->changePageWith(QStringLiteral("Text/c4.xhtml"), false); });
    ASSERT_TRUE(onPage(center, 4));
    EXPECT_TRUE(center->isLastPage());
    // At the end of the book the next number stays at 4 instead of running on to 5, unlike the
    // previous number, which does go down to 0 on page 1.
    EXPECT_EQ(center->nextPageNumber(), 4);
    EXPECT_EQ(center->getCurrentChapterName(), QStringLiteral("Chapter 4"));
    EXPECT_EQ(center->getCurrentChapterProgress(), 100);

    // A link to nothing in the book stays, and the page is refreshed all the same.
    run([center] { return center->changePageWith(QStringLiteral("missing.xhtml"), false); });
    EXPECT_EQ(center->currentPageNumber(), 4);
    // Pages outside the book change nothing.
    run([center] { return center->changePageWith(0, false); });
    // Valid numbers here are 1 to 4, so 0 and 5 are the nearest ones outside on either side.
    run([center] { return center->changePageWith(5, false); });
    EXPECT_EQ(center->currentPageNumber(), 4);

    // The animated move to the previous page runs on the test clock.
    auto back = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageToPrevious(); });
    // Each poll moves the clock on by 50 ms, so the animation advances while the main loop runs.
    // Waiting for the task first would leave nobody to move the clock.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(50ms);
        return center->currentPageNumber() == 3;
    }));
    Platform::blockingWait(back);
    ASSERT_TRUE(onPage(center, 3));

    // A taller screen keeps the page whole on it.
    container->view()->resize(400, 700);
    // A page starts at the number of pages before it times the height: for page 3 that is now 2 ×
    // 700 = 1400, where it was 2 × 600 = 1200. Staying at 1200 would show the last 200 of page 2
    // above page 3.
    EXPECT_EQ(center->pageHeight(), 700);
    EXPECT_EQ(center->collectionView()->contentOffset(), QPointF(0, 2 * 700));
}

TEST_F(ReadingSurfaceTest, ThePositionSurvivesAReopen) {
    auto reader = makeReader(ReadingSurface::chaptersBook(4));
    auto container = show(reader);
    auto center = container->contentViewController();
    run([center] { return center->changePageWith(3, false); });
    ASSERT_TRUE(onPage(center, 3));
    // The place within the page is set straight on the fake, so closing has to read the web view's
    // present offset to save it.
    fakeOf(center->currentPageCell())->offset = QPointF(0, 250);
    reader->close();
    // Saving may still be under way when `close` returns, so the record is polled for before it is
    // dereferenced.
    ASSERT_TRUE(waitUntil([&] { return reader->savedPositionForCurrentBook().has_value(); }));
    const QVariantMap saved = *reader->savedPositionForCurrentBook();
    EXPECT_EQ(saved.value(QStringLiteral("pageNumber")).toInt(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("pageOffsetX")).toDouble(), 0.0);
    EXPECT_EQ(saved.value(QStringLiteral("pageOffsetY")).toDouble(), 250.0);
    container.reset();
    window.reset();

    // A separate reader for the same generated book: the place has to travel through the stored
    // position and not through the first reader's own state.
    auto reopened = makeReader(ReadingSurface::chaptersBook(4));
    auto again = show(reopened);
    center = again->contentViewController();
    ASSERT_TRUE(onPage(center, 3));
    // The offset inside the page may be applied after the page itself has appeared, hence the
    // second wait. The whole record of offsets is searched, so a later scroll would not hide the
    // one looked for.
    ASSERT_TRUE(waitUntil([&] { return fakeOf(center->currentPageCell())->offsets.contains(QPointF(0, 250)); }));
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c3.xhtml")));
}

TEST_F(ReadingSurfaceTest, AnUnusableSavedPageStartsAtTheFirstPage) {
    // In a three-page book 0 and -2 lie before the first page and 99 after the last. The string
    // "3" and the double 2.0 would name real pages by value, yet they are refused for their type.
    const QVariant pages[] = {QVariant(0), QVariant(-2), QVariant(99), QVariant(QStringLiteral("3")), QVariant(2.0)};
    for (const QVariant& page : pages) {
        auto reader = makeReader(ReadingSurface::chaptersBook(3));
        auto container = show(reader, false);
        // The position has to be there before opening gets as far as restoring it, so `show` does
        // not wait and readiness is polled for afterwards.
        reader->setSavedPositionForCurrentBook(
            QVariantMap{{QStringLiteral("pageNumber"), page}, {QStringLiteral("pageOffsetY"), 300.0}});
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); })) << page.toString().toStdString();
        const auto center = container->contentViewController();
        ASSERT_TRUE(onPage(center, 1)) << page.toString().toStdString();
        // The offset belongs to the refused page and is dropped with it: page 1 must not open 300
        // down.
        EXPECT_FALSE(fakeOf(center->currentPageCell())->offsets.contains(QPointF(0, 300)));
        container.reset();
        window.reset();
    }
}

TEST_F(ReadingSurfaceTest, APageCellHoldsItsPageViewAndPassesItsEventsOn) {
    PageCell::View view(maker());
    const auto cell = view.cell();
    // The page view's place fills the content view from the start.
    view.resize(300, 200);
    ASSERT_NE(cell->pageViewHost(), nullptr);
    EXPECT_EQ(cell->pageViewHost()->parentWidget(), view.contentView());
    view.show();
    // Forces the pending layout, so the geometry can be read now rather than after a turn of the
    // event loop.
    Platform::layoutIfNeeded(view.contentView());
    EXPECT_EQ(cell->pageViewHost()->geometry(), QRect(0, 0, 300, 200));
    // Asked twice, the cell must give the same page view. A new one per call would lose the page's
    // state between the calls below.
    EXPECT_EQ(cell->page(), cell->page());
    EXPECT_EQ(cell->pageView(), cell->page());

    // Without a delegate nothing is passed on and the HTML question has no answer.
    EXPECT_EQ(cell->htmlContentForPage(*cell->page(), QStringLiteral("<html/>")), std::nullopt);
    cell->pageTap(*cell->page());
    // Without a web view no script runs and there is no text.
    std::optional<QString> text = QStringLiteral("unset");
    // The text starts as "unset", so an empty optional afterwards proves that the awaited call
    // answered with one, not that nothing ran. The capture by reference holds because `run`
    // finishes before `text` is read.
    run([cell, &text]() -> Platform::Async<void> { text = co_await cell->getBodyText(); });
    EXPECT_EQ(text, std::nullopt);
    cell->refreshPageMode(); // no reader: nothing

    // Takes the place of the cell's owner. Load and HTML calls store the cell they were given,
    // while taps are merely counted, so one load, one tap and one HTML question leave the cell in
    // `seen` twice and `taps` at 1.
    struct Recorder final : EPUBReaderPageCellDelegate {
        void pageWillLoad(PageCell& c) override { seen.append(&c); }
        void pageDidLoad(PageCell& c) override { seen.append(&c); }
        void pageTap(PageCell&) override { ++taps; }
        std::shared_ptr<ReaderDictionaryPresenter> viewControllerForPresentingUIReferenceLibrary() override {
            return nullptr;
        }
        std::optional<QString> htmlContentForPage(PageCell& c, const QString& html) override {
            seen.append(&c);
            return html + QStringLiteral("!");
        }
        QList<PageCell*> seen;
        int taps = 0;
    };
    auto recorder = std::make_shared<Recorder>();
    cell->setDelegate(recorder);
    cell->pageDidLoad(*cell->page());
    cell->pageTap(*cell->page());
    // The page view asks and the delegate is handed the cell; its answer, with the "!" added, must
    // come back unchanged through the cell.
    EXPECT_EQ(cell->htmlContentForPage(*cell->page(), QStringLiteral("<p/>")), QStringLiteral("<p/>!"));
    EXPECT_EQ(recorder->seen, (QList<PageCell*>{cell.get(), cell.get()}));
    EXPECT_EQ(recorder->taps, 1);
}

// A key waits for the page shown to load for no longer than a page may take to render: a page
// of another chapter loaded into the cell shown meanwhile never is the page the key waits for,
// and the key then moves through what is shown.
TEST_F(ReadingSurfaceTest, AKeyWaitsForThePageNoLongerThanItsRenderingTime) {
    // In seconds: the same limit shows up below as 500 ms on the test clock.
    configuration->asyncRenderingTimeoutInterval = 0.5;
    auto reader = makeReader(ReadingSurface::chaptersBook(3));
    auto container = show(reader);
    const auto center = container->contentViewController();
    ASSERT_TRUE(onPage(center, 1));
    const std::shared_ptr<PageCell> cell = center->currentPageCell();
    const std::shared_ptr<EPUBPageView> page = cell->page();

    // Keeps fake page loads from finishing until `release`. The flag and the list are static and
    // outlive the test, so the destructor releases too: an ASSERT that returns early would
    // otherwise leave loads held for later tests.
    struct HeldLoads {
        HeldLoads() { ReadingSurface::FakePageWebView::holdLoads = true; }
        ~HeldLoads() { release(); }
        void release() {
            ReadingSurface::FakePageWebView::holdLoads = false;
            // The list is taken out before its callbacks run, so one that adds to it cannot
            // disturb the loop. After an explicit `release` the destructor finds nothing left to
            // finish.
            for (const auto& finish : std::exchange(ReadingSurface::FakePageWebView::heldLoads, {})) {
                finish();
            }
        }
    } held;
    const ePUB::ResourcePtr second = reader->book()->spineResource(1);
    // Loads the second chapter as page 2 into the cell showing page 1, without moving the
    // controller. The key then waits for page 1, which this load does not deliver.
    auto replace = [cell, second, reader]() { return cell->loadPage(second, 2, reader); };
    const auto replaced = Platform::Task<void>::on(Platform::MainActor::shared(), replace);
    // The key has to arrive while the load is held; pressed sooner, it could find page 1 still
    // loaded and have nothing to wait for.
    ASSERT_TRUE(waitUntil([&] { return !ReadingSurface::FakePageWebView::heldLoads.empty(); }));
    ASSERT_TRUE(center->handleKey(Qt::Key_PageDown, Qt::NoModifier));
    held.release();
    ASSERT_TRUE(waitUntil([&] { return page->status.value() == EPUBPageView::Status::loaded && page->pageNumber() == 2; }));
    // Turns both queues several times, Qt's events and the platform's main executor, since work on
    // one may post to the other. Whatever the finished load sets off gets its chance to end the
    // wait too early.
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
        Platform::MainExecutor::shared().drain();
    }
    // The wait's time-out starts counting on the pool, when it gets there: a loaded machine
    // may get there late, and the clock must not move before.
    ASSERT_TRUE(waitUntil([&] { return clock.timeToNextDeadline() == 500ms; })) << "the key's wait has no end";
    // At 499 of the 500 ms the key still waits and nothing has scrolled. The last millisecond
    // below ends the wait, which pins the limit from both sides.
    clock.advance(499ms);
    QCoreApplication::processEvents();
    Platform::MainExecutor::shared().drain();
    EXPECT_TRUE(center->isMovingByKey()) << "the key waits up to the rendering time";
    ASSERT_TRUE(fakeOf(cell)->offsets.isEmpty());
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); })) << "the key's wait has no end";
    ASSERT_FALSE(fakeOf(cell)->offsets.isEmpty());
    EXPECT_GT(fakeOf(cell)->offsets.back().y(), 0) << "a screenful down the page shown";
    // The cell's content was replaced without a page turn, and the key scrolled inside it, so the
    // controller still counts page 1.
    EXPECT_EQ(center->currentPageNumber(), 1);
}

// The engine tells of a page's length some frames after the page has grown (its pictures came
// in): a key at the end last told asks the page, and moves down it rather than standing still
// on the book's last page or leaving the page for the next.
TEST_F(ReadingSurfaceTest, AKeyAtThePagesLastToldEndAsksThePageHowLongItIs) {
    // With one chapter the page is the book's last, where a key relying on the old length would
    // stand still; with two it would turn to page 2. Both runs must scroll within page 1.
    for (const int chapters : {1, 2}) {
        SCOPED_TRACE(chapters);
        auto reader = makeReader(ReadingSurface::chaptersBook(chapters));
        auto container = show(reader);
        const auto center = container->contentViewController();
        ASSERT_TRUE(onPage(center, 1));
        ReadingSurface::FakePageWebView* page = fakeOf(center->currentPageCell());
        page->content = QSizeF(400, 600); // one view, as told before the pictures came
        // Answers the question about length with 3000 where 600 was last told, which leaves room
        // to move down. Other scripts get an empty value.
        page->reply = [](const QString& script) {
            return script.contains(QLatin1String("scrollHeight")) ? QVariant(QStringLiteral("0 0 400 3000 400 600")) : QVariant();
        };
        ASSERT_TRUE(center->handleKey(Qt::Key_PageDown, Qt::NoModifier));
        // The wait also stops once the key's move has ended without a scroll, so a key that stood
        // still fails on the next line with its message instead of by running out of time.
        ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey() || !page->offsets.isEmpty(); }));
        ASSERT_FALSE(page->offsets.isEmpty()) << "the key stood still";
        EXPECT_GT(page->offsets.back().y(), 0);
        EXPECT_EQ(center->currentPageNumber(), 1);
        ASSERT_TRUE(waitUntil([&] { return !center->isMovingByKey(); }));
        // `page` points at the web view of a cell in this container and must not be used past
        // here.
        container.reset();
        window.reset();
    }
}

TEST_F(ReadingSurfaceTest, ABookThatCannotBeOpenedShowsTheErrorAndGoes) {
    testbooks::BookFiles files = ReadingSurface::chaptersBook(1);
    files.packagePath = QStringLiteral("OEBPS/missing.opf"); // the container names a package that is not there
    QMap<QString, QByteArray> entries = files.files();
    // The path was changed before `files()` was called, so the container document names the new
    // package. Removing that entry leaves the name without a target, and opening fails at the
    // package instead of at the container document.
    entries.remove(QStringLiteral("OEBPS/missing.opf"));
    auto reader = EPUBReader::make(
        std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Broken.epub"), entries), configuration,
        dir.filePath(QStringLiteral("broken")));
    auto presenter = std::make_shared<Platform::UIViewController>();
    window = std::make_unique<QWidget>();
    window->resize(400, 600);
    presenter->view()->setParent(window.get());
    window->show();
    auto container = ReaderContainer::make(reader, maker());
    // Presented from a controller in a visible window, so the failing container is itself on
    // screen and can present the alert in its turn.
    presenter->present(container, false);
    ASSERT_TRUE(waitUntil([&] { return container->presentedViewController() != nullptr; }));
    auto* alert = dynamic_cast<Platform::UIAlertController*>(container->presentedViewController().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Error"));
    EXPECT_FALSE(alert->message().isEmpty());
    // An ASSERT because the next line indexes the list: without an action the test has to end
    // here.
    ASSERT_EQ(alert->actions().size(), 1U);
    EXPECT_EQ(alert->actions()[0].title(), QStringLiteral("OK"));
    // After the failure the container keeps its error flag and counts 0 pages, and the reader is
    // neither open nor ready, so callers can tell it from one that is still loading.
    EXPECT_TRUE(container->errorOnLoad());
    EXPECT_FALSE(reader->isReaderOpen());
    EXPECT_FALSE(reader->isReaderReady());
    EXPECT_EQ(container->contentViewController()->totalPages(), 0);
}

} // namespace
