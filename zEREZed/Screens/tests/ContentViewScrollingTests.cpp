#include "ReadingSurfaceSupport.h"

#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <Platform/UI/UIWindowScene.h>

#include <QWheelEvent>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::fakeOf;
using ReadingSurface::run;
using ReadingSurface::waitUntil;

namespace {

struct PageEvents final : ContentViewControllerDelegate, EPUBReaderPageViewDelegate {
    void pageItemChanged(int item) override { items.append(item); }
    void pageDidLoad(EPUBPageView& page) override { loads.append(page.pageNumber().value_or(0)); }
    QList<int> items;
    QList<int> loads;
};

class ContentViewScrollingTest : public ReadingSurface::ReadingSurfaceTest {
protected:
    std::shared_ptr<ContentViewController> open(int chapters) {
        reader = makeReader(ReadingSurface::chaptersBook(chapters));
        container = show(reader);
        auto center = container->contentViewController();
        center->setDelegate(events);
        center->setPageDelegate(events);
        EXPECT_TRUE(onPage(center, 1));
        return center;
    }

    bool anchorScriptRan(const std::shared_ptr<ContentViewController>& center, const QString& fragment) {
        return waitUntil([&] {
            const auto* page = fakeOf(center->currentPageCell());
            return page && std::any_of(page->scripts.begin(), page->scripts.end(),
                                       [&](const QString& script) { return script.contains(fragment); });
        });
    }

    std::shared_ptr<EPUBReader> reader;
    std::shared_ptr<ReaderContainer> container;
    std::shared_ptr<PageEvents> events = std::make_shared<PageEvents>();
};

TEST_F(ContentViewScrollingTest, APageScrollMovesTheIndicatorAndTheDirection) {
    const auto center = open(2);
    auto* page = fakeOf(center->currentPageCell());
    center->scrollViewWillBeginDragging(ScrollType::page, QPointF(0, 0));
    EXPECT_TRUE(center->isScrolling());
    EXPECT_TRUE(center->recentlyScrolled());

    page->offset = QPointF(0, 600);
    events->items.clear();
    center->scrollViewDidScroll(ScrollType::page, page->offset);
    EXPECT_EQ(center->pageIndicator()->currentPage, 2);
    EXPECT_EQ(events->items, QList<int>{2});
    EXPECT_EQ(center->pageScrollDirection(), ScrollScrubberDirection::up);

    // Past the end of the content: neither the indicator nor the delegate hear of it.
    page->offset = QPointF(0, 1500);
    center->scrollViewDidScroll(ScrollType::page, page->offset);
    EXPECT_EQ(center->pageIndicator()->currentPage, 2);
    EXPECT_EQ(events->items, QList<int>{2});

    // Back where the drag began, after moving up: going back.
    page->offset = QPointF(0, 0);
    center->scrollViewDidScroll(ScrollType::page, page->offset);
    EXPECT_EQ(center->pageScrollDirection(), ScrollScrubberDirection::down);

    // "Recently scrolled" lasts two seconds after the drag, and holds back the audio's moves.
    center->scrollViewDidEndDragging(ScrollType::page, true);
    clock.advance(1999ms);
    EXPECT_TRUE(center->recentlyScrolled());
    const int scriptsBefore = int(page->scripts.size());
    run([center] { return center->changePageWithAudioMarkID(QStringLiteral("Text/c2.xhtml"), QStringLiteral("m1")); });
    EXPECT_EQ(center->currentPageNumber(), 1);
    EXPECT_EQ(page->scripts.size(), scriptsBefore);
    clock.advance(1ms);
    EXPECT_FALSE(center->recentlyScrolled());

    // The end of the collection's deceleration fixes the page 0.2 s later.
    events->items.clear();
    center->scrollViewDidEndDecelerating(ScrollType::chapter, QPointF(0, 0), std::nullopt);
    EXPECT_FALSE(center->isScrolling());
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() > 0; }));
    clock.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return events->items.size() >= 2; }));
    EXPECT_EQ(events->items.back(), 1);
}

// A drag hides the page's edit menu as it begins; one that stops dead (nothing decelerates)
// ends the scrolling with it, one that moves on ends it once the page rests.
TEST_F(ContentViewScrollingTest, ADragHidesTheMenuAndEndsTheScrollingWhenThePageStops) {
    const auto center = open(2);
    auto* page = fakeOf(center->currentPageCell());
    for (const bool willDecelerate : {false, true}) {
        page->setIsShare(true); // the menu shows a highlight's actions
        center->scrollViewWillBeginDragging(ScrollType::page, QPointF());
        EXPECT_FALSE(page->isShare());
        center->scrollViewDidEndDragging(ScrollType::page, willDecelerate);
        EXPECT_EQ(center->isScrolling(), willDecelerate);
    }
    center->scrollViewDidEndDecelerating(ScrollType::page, QPointF(), 1);
    EXPECT_FALSE(center->isScrolling());
}

TEST_F(ContentViewScrollingTest, SidewaysPagesKeepTheirOffsetsOnlyOnceScrollingSettles) {
    configuration->scrollDirection = ScrollDirection::horizontalWithVerticalContent;
    const auto center = open(2);
    auto* page = fakeOf(center->currentPageCell());
    center->scrollViewDidScroll(ScrollType::page, QPointF(0, 500));
    EXPECT_EQ(center->storedScrollPosition(0), QPointF(0, 500));
    center->scrollViewDidScroll(ScrollType::page, QPointF(0, 560));
    EXPECT_EQ(center->storedScrollPosition(0), QPointF(0, 560));
    // A jump of more than 100 points waits for the end of the movement.
    center->scrollViewDidScroll(ScrollType::page, QPointF(0, 700));
    EXPECT_EQ(center->storedScrollPosition(0), QPointF(0, 560));
    page->offset = QPointF(0, 700);
    center->scrollViewDidEndDecelerating(ScrollType::page, QPointF(0, 700), 1);
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() > 0; }));
    clock.advance(200ms);
    ASSERT_TRUE(waitUntil([&] { return center->storedScrollPosition(0) == QPointF(0, 700); }));
    // The collection view is tracked along x in this mode.
    center->scrollViewWillBeginDragging(ScrollType::chapter, QPointF(400, 0));
    center->scrollViewDidScroll(ScrollType::chapter, QPointF(0, 0));
    EXPECT_EQ(center->pageScrollDirection(), ScrollScrubberDirection::right);
}

TEST_F(ContentViewScrollingTest, ContentsEntriesAndFragmentsAreFollowed) {
    const auto center = open(3);
    const auto book = reader->book();
    const auto third = std::make_shared<ePUB::TOCReference>(QStringLiteral("Three"), book->spineResource(2),
                                                            QStringLiteral("top"));
    center->chapterListDidSelect(third);
    ASSERT_TRUE(onPage(center, 3));
    EXPECT_TRUE(waitUntil([&] { return events->loads.contains(3); })); // the page delegate hears of loads
    center->chapterListDidDismiss();
    EXPECT_TRUE(anchorScriptRan(center, QStringLiteral("top")));

    // An entry whose resource is not in the book leaves the reader where it is.
    const auto stray = std::make_shared<ePUB::TOCReference>(QStringLiteral("Stray"), std::make_shared<ePUB::Resource>(),
                                                            std::nullopt);
    center->chapterListDidSelect(stray);
    center->chapterListDidSelect(std::make_shared<ePUB::TOCReference>(QStringLiteral("None"), nullptr, std::nullopt));
    center->chapterListDidDismiss();
    run([] {}); // after the callbacks' tasks, queued before it
    EXPECT_EQ(center->currentPageNumber(), 3);

    // A fragment for another page waits for that page's load; an empty one stays pending.
    run([center] { return center->changePageWith(2, QStringLiteral("top"), false); });
    ASSERT_TRUE(onPage(center, 2));
    EXPECT_TRUE(anchorScriptRan(center, QStringLiteral("top")));
    ASSERT_TRUE(waitUntil([&] { return !center->tempFragment().has_value(); }));
    run([center] { return center->changePageWith(1, QString(), false); });
    ASSERT_TRUE(onPage(center, 1));
    EXPECT_EQ(center->tempFragment(), QString());
}

TEST_F(ContentViewScrollingTest, LookupsBetweenSpineContentsAndCurrentPage) {
    const auto center = open(3);
    EXPECT_EQ(center->findPageByHref(QStringLiteral("Text/c2.xhtml")), 1);
    EXPECT_EQ(center->findPageByHref(QStringLiteral("nowhere.xhtml")), 3);
    const auto book = reader->book();
    EXPECT_EQ(center->findPageByResource(std::make_shared<ePUB::TOCReference>(std::nullopt, book->spineResource(2), std::nullopt)), 2);
    EXPECT_EQ(center->findPageByResource(std::make_shared<ePUB::TOCReference>(std::nullopt, nullptr, std::nullopt)), 3);
    EXPECT_EQ(center->getCurrentChapterName(), QStringLiteral("Chapter 1"));
    ASSERT_NE(center->getCurrentChapter(), nullptr);
    EXPECT_EQ(center->getCurrentChapter()->href, QStringLiteral("Text/c1.xhtml"));
    EXPECT_EQ(center->currentChapterHref(), QStringLiteral("Text/c1.xhtml"));
    EXPECT_EQ(center->getCurrentChapterProgress(), 33);
    EXPECT_EQ(center->getCurrentPageItemNumber(), 1);
    EXPECT_EQ(center->getCurrentPageProgress(), 33.0F); // item 1 of 3
}

} // namespace

namespace {

TEST_F(ContentViewScrollingTest, ChangingTheDirectionKeepsThePageAndThePlaceInIt) {
    const auto center = open(3);
    run([center] { return center->changePageWith(3, false); });
    ASSERT_TRUE(onPage(center, 3));
    auto* page = fakeOf(center->currentPageCell());
    page->offset = QPointF(0, 900); // half of the page's 1800
    center->setScrollDirection(ScrollDirection::horizontal);
    EXPECT_EQ(configuration->scrollDirection, ScrollDirection::horizontal);
    EXPECT_EQ(center->collectionViewLayout().scrollDirection, Platform::UICollectionViewFlowLayout::ScrollDirection::horizontal);
    EXPECT_EQ(center->collectionView()->contentOffset(), QPointF(2 * center->pageWidth(), 0));
    // 0.1 s later the page goes to the same fraction of its new axis, in whole page widths:
    // half of 400 is one page width once rounded.
    page->offsets.clear();
    clock.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return !page->offsets.isEmpty(); }));
    EXPECT_EQ(page->offsets.back(), QPointF(400, 0));
}

// The window turned (its aspect is its orientation), also as the first thing after opening:
// the page is laid out again at its new width, and once it tells its new length it goes back
// to the same share of it; turned back, likewise.
TEST_F(ContentViewScrollingTest, TurningTheWindowKeepsThePageAndThePlaceInIt) {
    const auto center = open(3);
    Platform::UIApplication::shared().connectScene(window.get());
    run([center] { return center->changePageWith(2, false); });
    ASSERT_TRUE(onPage(center, 2));
    auto* page = fakeOf(center->currentPageCell());
    page->offset = QPointF(0, 900); // half of the page's 1800

    struct Turn {
        QSize window;
        QSizeF relaidContent;
        QPointF expected;
    };
    const Turn turns[] = {
        {{600, 400}, {600, 1200}, {0, 600}},
        {{400, 600}, {400, 1800}, {0, 900}},
    };
    for (const Turn& turn : turns) {
        window->resize(turn.window);
        container->view()->setGeometry(QRect(QPoint(), turn.window));
        EXPECT_EQ(center->pageWidth(), turn.window.width());
        // The engine lays the page out again from its top, and tells its length later.
        page->offset = QPointF();
        page->content = QSizeF();
        clock.advance(100ms);
        EXPECT_EQ(page->offset, QPointF());
        page->content = turn.relaidContent;
        clock.advance(100ms);
        EXPECT_EQ(page->offset, turn.expected) << turn.window.width();
        EXPECT_EQ(center->currentPageNumber(), 2);
        EXPECT_EQ(center->currentPageCell()->page()->pageNumber(), 2);
    }
}

// The web engine keeps the wheel turns over a page to itself: past the page's end they take
// the reader to the next page, and before its start back to the end of the page before.
TEST_F(ContentViewScrollingTest, TheWheelOverAPageGoesOnAcrossItsEnds) {
    const auto center = open(3);
    const auto wheel = [&](int delta, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // What the engine shows the page in, made after the page view's own.
        auto* engine = new QWidget(center->currentPageCell()->pageViewHost());
        QWheelEvent turn(QPointF(10, 10), engine->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                         keys, Qt::NoScrollPhase, false);
        const bool taken = QCoreApplication::sendEvent(engine, &turn) && turn.isAccepted();
        delete engine;
        return taken;
    };
    const auto movedTo = [&](int number) {
        return waitUntil([&] {
            clock.advance(50ms); // the page move's animation
            const auto cell = center->currentPageCell();
            return center->currentPageNumber() == number && cell && cell->page()->pageNumber() == number;
        });
    };
    auto* page = fakeOf(center->currentPageCell());
    page->offset = QPointF(0, 600); // 600 of 1800 shown from 600: inside the page
    EXPECT_FALSE(wheel(-120));
    EXPECT_EQ(center->currentPageNumber(), 1);
    page->offset = QPointF(0, 1200); // at its end
    EXPECT_FALSE(wheel(-120, Qt::ControlModifier)); // the engine's zoom
    EXPECT_EQ(center->currentPageNumber(), 1);
    EXPECT_TRUE(wheel(-120));
    ASSERT_TRUE(movedTo(2));

    page = fakeOf(center->currentPageCell());
    page->offsets.clear();
    EXPECT_TRUE(wheel(120)); // at the top of page 2, back
    ASSERT_TRUE(movedTo(1));
    ASSERT_TRUE(waitUntil([&] { return !fakeOf(center->currentPageCell())->offsets.isEmpty(); }));
    EXPECT_EQ(fakeOf(center->currentPageCell())->offsets.back(), QPointF(0, 1200));
}

// Page items are one view's width along the page: a move goes one item on within the page, and
// past its first or last item to the page before or after.
TEST_F(ContentViewScrollingTest, PageItemMovesGoAlongThePageAndOnPastItsEnds) {
    const auto center = open(3);
    center->setScrollDirection(ScrollDirection::horizontal);
    clock.advance(300ms); // the change's steps
    const double item = center->currentPageCell()->view()->width();
    const auto movedTo = [&](int number) {
        return waitUntil([&] {
            clock.advance(50ms); // the page move's animation
            const auto cell = center->currentPageCell();
            return center->currentPageNumber() == number && cell && cell->page()->pageNumber() == number;
        });
    };
    const auto move = [&](bool onwards) {
        Platform::Task<void>::on(Platform::MainActor::shared(), [center, onwards] {
            return onwards ? center->changePageItemToNext() : center->changePageItemToPrevious();
        });
    };
    auto* page = fakeOf(center->currentPageCell());
    page->content = QSizeF(3 * item, 600); // three items
    page->offset = QPointF(0, 0);
    page->offsets.clear();

    move(true); // from the first item to the second
    ASSERT_TRUE(waitUntil([&] { return !page->offsets.isEmpty(); }));
    EXPECT_EQ(page->offsets.back(), QPointF(item, 0));
    move(false); // and back
    ASSERT_TRUE(waitUntil([&] { return page->offsets.size() == 2; }));
    EXPECT_EQ(page->offsets.back(), QPointF(0, 0));

    page->offset = QPointF(2 * item, 0); // the last item: on to the next page
    move(true);
    ASSERT_TRUE(movedTo(2));
    fakeOf(center->currentPageCell())->offset = QPointF(0, 0); // its first item: back to page 1
    move(false);
    ASSERT_TRUE(movedTo(1));
}

// A page moved to before it had loaded (a far chapter) tells its reading time once it has.
TEST_F(ContentViewScrollingTest, APageLoadedAfterTheMoveToItTellsItsReadingTime) {
    const auto center = open(6);
    ReadingSurface::FakePageWebView::holdLoads = true;
    run([center] { return center->changePageWith(5, false); });
    EXPECT_EQ(center->currentPageNumber(), 5);
    EXPECT_EQ(center->pageIndicator()->totalMinutes, 0);
    ReadingSurface::FakePageWebView::holdLoads = false;
    for (const auto& finish : std::exchange(ReadingSurface::FakePageWebView::heldLoads, {})) {
        finish();
    }
    ASSERT_TRUE(onPage(center, 5));
    EXPECT_TRUE(waitUntil([&] { return center->pageIndicator()->totalMinutes == 4; }));
    EXPECT_FALSE(center->pageIndicator()->minutesLabel()->text().startsWith(configuration->localizedReaderLessThanOneMinute));
}

} // namespace

namespace {

TEST_F(ContentViewScrollingTest, TurningTheWheelSettlesOnAWholePage) {
    const auto center = open(3);
    ReaderCollectionView* collection = center->collectionView();
    // Two notches down, most of a page: one drag that ends when the wheel rests.
    for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(QPointF(200, 300), collection->mapToGlobal(QPointF(200, 300)), QPoint(0, -250), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QCoreApplication::sendEvent(collection, &wheel);
    }
    EXPECT_TRUE(center->isScrolling());
    EXPECT_EQ(collection->contentOffset(), QPointF(0, 500));
    clock.advance(ReaderCollectionView::wheelRest);
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(50ms); // the snap's animation, then the 0.2 s before the page is fixed
        return center->currentPageNumber() == 2 && !center->isScrolling();
    }));
    EXPECT_EQ(collection->contentOffset(), QPointF(0, 600));
    ASSERT_TRUE(onPage(center, 2));
}

} // namespace
