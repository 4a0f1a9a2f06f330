// The reading surface: the current page and its neighbours, the moves between pages, page
// items, links and fragments, and the first load with the return to the saved position.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>
#include <zEREZed/Screens/ReaderLayout.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QScopeGuard>

#include <cstdio>

namespace zEREZed {

namespace {

// Flushes after the line, so the message is out at once even when stdout is a pipe or a file and
// would otherwise hold it in its buffer.
void printLine(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The saved page number: an integer above 0, else none.
std::optional<int> savedPageNumber(const std::optional<QVariantMap>& saved) {
    if (!saved) {
        return std::nullopt;
    }
    // A missing key gives an invalid QVariant, whose type is none of the four below, so it ends as
    // "none" without a check of its own.
    const QVariant value = saved->value(QStringLiteral("pageNumber"));
    const auto type = value.typeId();
    // The stored type is tested before any conversion, because toLongLong would also accept the
    // string "12" or the double 12.7 and make a page number of it.
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
        type != QMetaType::ULongLong) {
        return std::nullopt;
    }
    const qlonglong number = value.toLongLong();
    // The range is checked while the value is still 64 bits wide. Narrowed first, 4294967297 could
    // turn into page 1 and pass.
    if (number <= 0 || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace

// Gives null in three cases: no collection view, no view for this path, or a view that is not a
// PageCell::View. The dynamic_cast yields null for the last two alike, so callers need one null
// check only.
std::shared_ptr<PageCell> ContentViewController::cellAt(const Platform::IndexPath& path) const {
    if (!m_collectionView) {
        return nullptr;
    }
    auto* view = dynamic_cast<PageCell::View*>(m_collectionView->cellForItem(path));
    return view ? view->cell() : nullptr;
}

// Works from what is visible at this moment, not from the stored m_currentPage, so the two can
// differ while a move has scrolled but updateCurrentPage has not run yet.
std::shared_ptr<PageCell> ContentViewController::cellOnScreen() const { return cellAt(getCurrentIndexPath()); }

// Without a collection view the answer is row 0, which callers can't tell from really being on the
// first page.
Platform::IndexPath ContentViewController::getCurrentIndexPath() const {
    if (!m_collectionView) {
        return Platform::IndexPath{0, 0};
    }
    return ReaderLayout::currentIndexPath(m_collectionView->indexPathsForVisibleItems(), m_pageScrollDirection);
}

// There is one section, and rows count from 0 while page numbers count from 1: with 10 pages, rows
// 0 to 9 pass and row 10 fails. With m_totalPages at 0 every path is refused.
bool ContentViewController::indexPathIsValid(const Platform::IndexPath& path) const {
    return path.section >= 0 && path.section < 1 && path.row() >= 0 && path.row() < m_totalPages;
}

// Brings the stored page numbers, the indicator and the listener into line with the page now
// shown. A cell that knows its page number is taken at its word; with null, or a cell without a
// number, the visible index path decides. The moves below scroll first and then call this with
// null.
Platform::Async<void> ContentViewController::updateCurrentPage(std::shared_ptr<PageCell> cell) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const std::optional<int> given = cell ? cell->page()->pageNumber() : std::nullopt;
    // Kept for the comparison further down: a failed page is loaded again only when the current
    // cell has changed, so repeated updates on the same failed page don't start one load after
    // another.
    const std::shared_ptr<PageCell> before = m_currentPage;
    if (cell && given) {
        m_currentPage = cell;
        m_previousPageNumber = *given - 1;
        m_currentPageNumber = *given;
    } else {
        const Platform::IndexPath path = getCurrentIndexPath();
        m_currentPage = cellAt(path);
        // The row, counted from 0, equals the number of the page before: row 4 gives previous 4
        // and current 5. On the first page previous is 0, which changePageWith(int) ignores.
        m_previousPageNumber = path.row();
        m_currentPageNumber = path.row() + 1;
    }
    // On the last page next stays on the page itself: with 10 pages, page 9 gives 10 and page 10
    // gives 10 again.
    m_nextPageNumber = m_currentPageNumber + 1 <= m_totalPages ? m_currentPageNumber + 1 : m_currentPageNumber;
    const std::shared_ptr<PageCell> current = m_currentPage;
    // The three page numbers are already set here, so they hold even when no cell exists yet for
    // the visible path; only the indicator and the listener are left alone.
    if (!current) {
        co_return;
    }
    // A page given up (or that could not be read) is loaded afresh when the reader comes back.
    const auto resource = m_reader->book() ? m_reader->book()->spineResource(m_currentPageNumber - 1) : nullptr;
    // The cell's own number must match too, since the resource was looked up by
    // m_currentPageNumber and would otherwise be loaded into a cell that stands for another page.
    if (current != before && current->page()->status.value() == EPUBPageView::Status::failed && resource &&
        current->page()->pageNumber() == m_currentPageNumber) {
        // Everything is captured by value: the shared pointers keep the cell and resource alive
        // during the load, and the number stays that of this page even if m_currentPageNumber
        // moves on.
        auto load = [current, resource, number = m_currentPageNumber, reader = m_reader]() -> Platform::Async<void> {
            try {
                co_await current->loadPage(resource, number, reader);
            } catch (...) {
                // it says again that it could not be shown
            }
        };
        // Started but not awaited, so the rest of the update doesn't wait for the page to load.
        Platform::Task<void>::on(Platform::MainActor::shared(), load);
    }
    updateScrubberSlider();
    // A page still loading has no text to time yet: its time comes with its load
    // (`handlePageDidLoad`). Asked now, a page held by a script of its own would hold the move
    // here, and every key after it, until it is given up.
    std::optional<qint64> minutes;
    if (current->page()->status.value() != EPUBPageView::Status::loading) {
        minutes = co_await current->page()->getReadingTime();
        // The main actor is entered again after the wait, before views are touched. The local
        // `current` is used from here on for the indicator and pageDidAppear, since m_currentPage
        // may have been replaced meanwhile.
        co_await Platform::MainActor::shared().enter();
    }
    if (m_pageIndicatorView) {
        m_pageIndicatorView->totalMinutes = static_cast<int>(minutes.value_or(0));
    }
    pagesForCurrentPage(current);
    if (const auto listener = delegate()) {
        listener->pageDidAppear(*current->page());
    }
    // Asked for again, so that a listener replaced during pageDidAppear is respected.
    if (const auto listener = delegate()) {
        listener->pageItemChanged(getCurrentPageItemNumber());
    }
}

void ContentViewController::pagesForCurrentPage(const std::shared_ptr<PageCell>& cell) {
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    // Tested before the web view, so the single screen is reported whether or not the cell has
    // one. A cell with neither a notice nor a web view leaves the indicator as it was.
    if (cell && m_pageIndicatorView && cell->showsPageNotShown()) {
        // What the cell says instead of the page is one screen.
        m_pageIndicatorView->totalPages = 1;
        m_pageIndicatorView->currentPage = 1;
        m_pageIndicatorView->updatePages(1);
        return;
    }
    if (!webView) {
        return;
    }
    const ScrollDirection mode = direction();
    // Page items are counted along the axis the content runs on, so the size must be taken on the
    // same axis as the length and offset: width for horizontal, height for vertical.
    const double size = ReaderLayout::contentAxisIsHorizontal(mode) ? m_pageWidth : m_pageHeight;
    if (!m_pageIndicatorView) {
        return;
    }
    // A page not laid out yet has no length: its count is unknown (the indicator then says
    // nothing) rather than 0, which would read as "-1 pages left".
    const double length = ReaderLayout::alongContentAxis(mode, webView->contentSize());
    m_pageIndicatorView->totalPages =
        length > 0 ? std::optional<int>(ReaderLayout::pageItemCount(length, size)) : std::nullopt;
    const double offset = ReaderLayout::alongContentAxis(mode, webView->contentOffset());
    m_pageIndicatorView->currentPage = ReaderLayout::pageItem(offset, size);
    m_pageIndicatorView->updatePages(m_pageIndicatorView->currentPage);
}

// Reads the stored current page, not the cell on screen, so after a move it is right only once
// updateCurrentPage has run. Without a web view it gives 0.
int ContentViewController::getCurrentPageItemNumber() const {
    const auto webView = m_currentPage ? m_currentPage->page()->pageWebView() : nullptr;
    if (!webView) {
        return 0;
    }
    const ScrollDirection mode = direction();
    const double size = ReaderLayout::contentAxisIsHorizontal(mode) ? m_pageWidth : m_pageHeight;
    return ReaderLayout::pageItem(ReaderLayout::alongContentAxis(mode, webView->contentOffset()), size);
}

float ContentViewController::getCurrentPageProgress() const {
    if (!m_currentPage) {
        return 0;
    }
    const ScrollDirection mode = direction();
    const double size = ReaderLayout::contentAxisIsHorizontal(mode) ? m_pageWidth : m_pageHeight;
    const auto webView = m_currentPage->page()->pageWebView();
    // A missing web view counts as length 0, the same value a page not laid out yet can give, and
    // pageProgress has to deal with both.
    const double length = webView ? ReaderLayout::alongContentAxis(mode, webView->contentSize()) : 0;
    return ReaderLayout::pageProgress(getCurrentPageItemNumber(), length, size);
}

// The move the other overloads end in. It only scrolls: the stored page numbers stay as they were
// until the caller runs updateCurrentPage.
Platform::Async<void> ContentViewController::changePageWith(Platform::IndexPath path, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // An anchor for page 5 survives a move to row 4 and is dropped by a move to any other row.
    // This comes before the validity check, so a refused move drops it as well.
    if (m_pendingAnchor && m_pendingAnchor->page != path.row() + 1) {
        m_pendingAnchor.reset(); // a move elsewhere: the element waited for is no longer asked for
    }
    // A refused path is printed, not thrown, so callers carry on with their next step. This is
    // also where a lookup that found nothing ends, when its result is not below m_totalPages.
    if (!indexPathIsValid(path) || !m_collectionView) {
        printLine("ERROR: Attempt to scroll to invalid index path");
        co_return;
    }
    const auto position = ReaderLayout::pagesScrollHorizontally(direction()) ? Platform::UICollectionViewScrollPosition::left
                                                                               : Platform::UICollectionViewScrollPosition::top;
    ReaderCollectionView* collection = m_collectionView.data();
    // The scroll itself is asked for without animation; the movement comes from the surrounding
    // animation block, 0.3 seconds long or 0 when not animated.
    auto body = [collection, path, position] { collection->scrollToItem(path, position, false); };
    co_await Platform::animateAsync(animated ? 0.3 : 0, 0, Platform::UIViewAnimationOptions::none, body);
}

Platform::Async<void> ContentViewController::changePageWith(int page, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // Numbers outside 1 to m_totalPages are ignored without a message, which is what makes a step
    // back from page 1 do nothing.
    if (page > 0 && page <= m_totalPages) {
        co_await changePageWith(Platform::IndexPath{0, page - 1}, animated);
        co_await updateCurrentPage(nullptr);
    }
}

Platform::Async<void> ContentViewController::changePageWith(int page, QString fragment, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const std::shared_ptr<PageCell> shown = m_currentPage;
    // On a page already shown and loaded there is no move, just the scroll to the element, and an
    // empty fragment does nothing. A page still loading or failed takes the longer way below.
    if (page == m_currentPageNumber && shown && shown->page()->pageNumber() == page &&
        shown->page()->status.value() == EPUBPageView::Status::loaded) {
        if (!fragment.isEmpty()) {
            shown->page()->handleAnchor(fragment, true, animated);
        }
        co_return;
    }
    // Asked for before the move: a load that ends during it shows the element as it is handled.
    m_pendingAnchor = PendingAnchor{page, fragment, true};
    co_await changePageWith(page, animated);
    co_await updateCurrentPage(nullptr);
    showPendingAnchorOnceLoaded();
}

Platform::Async<void> ContentViewController::changePageWith(QString href, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // A link's move: its pages sliding by leave the bars as they are.
    ++m_linkMoves;
    // The guard lowers the count on every way out, an exception included. It is a count and not a
    // flag, so of two overlapping link moves the first to end leaves it at 1, not cleared.
    const auto moved = qScopeGuard([me] { --me->m_linkMoves; });
    co_await changePageWith(Platform::IndexPath{0, findPageByHref(href)}, animated);
    co_await updateCurrentPage(nullptr);
}

Platform::Async<void> ContentViewController::changePageWith(QString href, int pageItem, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // The page has to be in place first, since changePageItem works on whichever cell is on screen
    // when it runs.
    co_await changePageWith(std::move(href), animated);
    co_await changePageItem(pageItem, true);
}

Platform::Async<void> ContentViewController::changePageWithAudioMarkID(QString href, QString audioMarkID) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    // While m_recentlyScrolled is set the whole call is dropped: neither the page nor the audio
    // mark changes.
    if (m_recentlyScrolled || !m_currentPage) {
        co_return;
    }
    const std::shared_ptr<PageCell> remembered = m_currentPage;
    const int index = findPageByHref(href);
    co_await changePageWith(Platform::IndexPath{0, index}, true);
    const std::optional<int> number = remembered->page()->pageNumber();
    if (!number || index + 1 != *number) {
        co_await updateCurrentPage(nullptr);
    }
    co_await remembered->page()->audioMarkID(audioMarkID);
}

Platform::Async<void> ContentViewController::changePageToNext() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    co_await changePageWith(m_nextPageNumber, true);
}

// On page 1 the previous number is 0, which changePageWith(int) refuses, so nothing moves.
Platform::Async<void> ContentViewController::changePageToPrevious() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    co_await changePageWith(m_previousPageNumber, true);
}

Platform::Async<void> ContentViewController::changePageItemToNext() {
    co_await changePageItemBy(+1);
}

Platform::Async<void> ContentViewController::changePageItemToPrevious() {
    co_await changePageItemBy(-1);
}

Platform::Async<void> ContentViewController::changePageItemBy(int step) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const auto cell = cellOnScreen();
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    if (!webView || !cell->view()) {
        co_return;
    }
    // One view's width along the page; past either end, the page next to it.
    const double width = cell->view()->width();
    const double target = webView->contentOffset().x() + step * width;
    // With a width of 400 and content 1200 wide, a step on from offset 400 scrolls to 800; from
    // 800 the target is 1200, the end itself, so the next page is taken. Backwards, 400 leads to
    // 0, still inside, and from 0 the target is -400, so the previous page is taken.
    if (step > 0 && target >= webView->contentSize().width()) {
        co_await changePageToNext();
    } else if (step < 0 && target < 0) {
        co_await changePageToPrevious();
    } else {
        cell->page()->scrollPageToOffset(target, true);
    }
}

void ContentViewController::changePageItemToLast(bool animated, std::function<void()> completion) {
    const auto cell = cellOnScreen();
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    if (webView && cell->view()) {
        const double target = ReaderLayout::lastPageItemTarget(cell->view()->width(), webView->contentSize().width());
        cell->page()->scrollPageToOffset(target, animated);
    }
    // Called even when there was no page to scroll, and right after the scroll is asked for, so it
    // doesn't tell that an animated scroll has ended.
    if (completion) {
        completion();
    }
}

Platform::Async<void> ContentViewController::changePageItem(int pageItem, bool animated) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const auto cell = cellOnScreen();
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    if (!webView || !cell->view()) {
        // The listener still gets an item number when there is nothing to scroll, so a caller
        // waiting for that notice isn't left without one.
        if (const auto listener = delegate()) {
            listener->pageItemChanged(getCurrentPageItemNumber());
        }
        co_return;
    }
    const double target = ReaderLayout::pageItemTarget(cell->view()->width(), webView->contentSize().width(), pageItem);
    // The block holds the page by shared pointer, so it lives through the animation even if its
    // cell gives it up.
    const std::shared_ptr<EPUBPageView> page = cell->page();
    auto body = [page, target, animated] { page->scrollPageToOffset(target, animated); };
    co_await Platform::animateAsync(animated ? 0.3 : 0, 0, Platform::UIViewAnimationOptions::none, body);
    co_await updateCurrentPage(nullptr);
}

// Gives a row counted from 0. A reference that is null or not found gives the spine's size, one
// past the last row: 12 for a spine of 12. No book or an empty spine gives 0, so 0 alone doesn't
// prove a match.
int ContentViewController::findPageByResource(const ePUB::TOCReferencePtr& reference) const {
    const auto book = m_reader->book();
    if (!book || book->spine.spineReferences.isEmpty()) {
        return 0;
    }
    const auto& spine = book->spine.spineReferences;
    if (reference && reference->resource) {
        for (int index = 0; index < spine.size(); ++index) {
            const auto& resource = spine[index].resource;
            // Both id and href must agree; entries without a resource are passed over but still
            // count towards the index.
            if (resource && resource->id == reference->resource->id && resource->href == reference->resource->href) {
                return index;
            }
        }
    }
    return static_cast<int>(spine.size());
}

// Compares the whole string exactly, so "ch1.xhtml#s2" doesn't find "ch1.xhtml"; a fragment has to
// be split off before. Not found gives the spine's size, no book gives 0.
int ContentViewController::findPageByHref(const QString& href) const {
    const auto book = m_reader->book();
    if (!book) {
        return 0;
    }
    const auto& spine = book->spine.spineReferences;
    for (int index = 0; index < spine.size(); ++index) {
        const auto& resource = spine[index].resource;
        if (resource && resource->href && *resource->href == href) {
            return index;
        }
    }
    return static_cast<int>(spine.size());
}

Platform::Async<void> ContentViewController::reloadData() {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    if (m_loadingView) {
        m_loadingView->hide();
    }
    const auto book = m_reader->book();
    // Set before anything moves, since indexPathIsValid and the saved page's check both measure
    // against it.
    m_totalPages = book ? book->numberOfSpineReferences() : 0;
    const std::optional<int> saved = m_reader->configuration()->loadSavedPositionForCurrentBook
                                         ? savedPageNumber(m_reader->savedPositionForCurrentBook())
                                         : std::nullopt;
    m_collectionView->reloadData();
    if (saved && *saved <= m_totalPages) {
        // Shown at once, so that the first page to load is the saved one and not the first.
        m_collectionView->scrollToItem(Platform::IndexPath{0, *saved - 1},
                                       ReaderLayout::pagesScrollHorizontally(direction())
                                           ? Platform::UICollectionViewScrollPosition::left
                                           : Platform::UICollectionViewScrollPosition::top,
                                       false);
    }
    configureNavBarButtons();
    setCollectionViewProgressiveDirection();
    // With restoring switched off, the stored page number is left untouched here.
    if (!m_reader->configuration()->loadSavedPositionForCurrentBook) {
        co_return;
    }
    // A saved page past the end (a position kept for another book of the same name) is no
    // position of this book: reading starts at page 1.
    if (saved && *saved <= m_totalPages) {
        co_await changePageWith(Platform::IndexPath{0, *saved - 1}, false);
        co_await updateCurrentPage(nullptr);
        // The saved number has the last word over the one updateCurrentPage has just read from the
        // visible items.
        m_currentPageNumber = *saved;
    } else {
        m_currentPageNumber = 1;
    }
}

} // namespace zEREZed
