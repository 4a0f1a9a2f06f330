// The reading surface: scroll tracking, the pages' load callbacks, the chapter list's
// callbacks and the lookups between spine items, contents entries and the current page.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>
#include <zEREZed/Screens/ReaderLayout.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace zEREZed {

using namespace std::chrono_literals;

namespace {

std::optional<int> integerValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<int>(std::clamp<qlonglong>(value.toLongLong(), std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    default:
        return std::nullopt;
    }
}

std::optional<double> floatingValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    return std::nullopt;
}

bool sameResource(const ePUB::ResourcePtr& a, const ePUB::ResourcePtr& b) {
    return a && b && a->id == b->id && a->href == b->href;
}

} // namespace

void ContentViewController::scrollViewWillBeginDragging(ScrollType type, QPointF contentOffset) {
    m_isScrolling = true;
    if (type == ScrollType::chapter) {
        m_pendingAnchor.reset(); // the person moves on to another page
    }
    m_recentlyScrolledTimer.reset();
    m_recentlyScrolled = true;
    m_pointNow = contentOffset;
    // The collection view keeps taking input during the drag: on the desktop the drag itself
    // arrives as input, which turning it off would end.
    if (const auto webView = m_currentPage ? m_currentPage->page()->pageWebView() : nullptr) {
        webView->setMenuVisible(false, true, QRectF());
    }
    if (m_scrollScrubber) {
        m_scrollScrubber->scrollViewWillBeginDragging(contentOffset);
    }
}

void ContentViewController::scrollViewDidEndDragging(ScrollType, bool willDecelerate) {
    // A drag that stops dead has no deceleration to end it: the scrolling ends with it (else a
    // page loaded later would take the reader as still dragging).
    if (!willDecelerate) {
        m_isScrolling = false;
    }
    m_recentlyScrolledTimer = std::make_unique<Platform::Timer>();
    const std::weak_ptr<ContentViewController> weak = self();
    m_recentlyScrolledTimer->start(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::duration<double>(m_recentlyScrolledDelay)),
                                   [weak] {
                                       if (const auto controller = weak.lock()) {
                                           controller->clearRecentlyScrolled();
                                       }
                                   });
}

void ContentViewController::clearRecentlyScrolled() {
    if (m_recentlyScrolledTimer) {
        m_recentlyScrolledTimer->stop();
    }
    m_recentlyScrolled = false;
}

void ContentViewController::scrollViewDidScroll(ScrollType type, QPointF contentOffset, bool hidesBars) {
    if (hidesBars && m_linkMoves == 0 && !isNavigationBarHidden()) {
        toggleBars();
    }
    if (m_scrollScrubber) {
        m_scrollScrubber->scrollViewDidScroll(contentOffset);
    }
    const auto webView = m_currentPage ? m_currentPage->page()->pageWebView() : nullptr;
    if (type == ScrollType::page && webView) {
        const ScrollDirection mode = direction();
        const double size = ReaderLayout::contentAxisIsHorizontal(mode) ? m_pageWidth : m_pageHeight;
        const double offset = ReaderLayout::alongContentAxis(mode, webView->contentOffset());
        const double length = ReaderLayout::alongContentAxis(mode, webView->contentSize());
        if (length >= size + offset) {
            const int item = ReaderLayout::pageItem(offset, size);
            const std::optional<int> number = m_currentPage->page()->pageNumber();
            if (mode == ScrollDirection::horizontalWithVerticalContent && number) {
                const std::optional<QPointF> stored = storedScrollPosition(*number - 1);
                // A jump of more than 100 points is kept only once the scrolling has settled.
                if (!stored || std::abs(stored->y() - contentOffset.y()) <= 100) {
                    m_currentWebViewScrollPositions.insert(*number - 1, contentOffset);
                }
            }
            if (m_pageIndicatorView && item != m_pageIndicatorView->currentPage) {
                m_pageIndicatorView->currentPage = item;
                m_pageIndicatorView->updatePages(item);
            }
            if (const auto listener = delegate()) {
                listener->pageItemChanged(item);
            }
        }
    }
    updatePageScrollDirection(type, contentOffset);
}

void ContentViewController::updatePageScrollDirection(ScrollType type, QPointF contentOffset) {
    const ScrollDirection mode = direction();
    const bool collection = type == ScrollType::chapter;
    const double current = ReaderLayout::trackedCoordinate(mode, collection, contentOffset);
    const double previous = ReaderLayout::trackedCoordinate(mode, collection, m_pointNow);
    m_pageScrollDirection = ReaderLayout::scrollDirectionAfter(mode, m_pageScrollDirection, previous, current);
}

void ContentViewController::scrollViewDidEndDecelerating(ScrollType type, QPointF contentOffset,
                                                         std::optional<int> pageNumber) {
    m_isScrolling = false;
    auto settle = [me = self(), type, contentOffset, pageNumber]() -> Platform::Async<void> {
        try {
            co_await Platform::sleep(0.2);
        } catch (...) {
            co_return; // a cancelled wait ends here
        }
        co_await Platform::MainActor::shared().enter();
        if (me->direction() == ScrollDirection::horizontalWithVerticalContent && type == ScrollType::page && pageNumber) {
            me->m_currentWebViewScrollPositions.insert(*pageNumber - 1, contentOffset);
        }
        if (type == ScrollType::chapter) {
            if (me->m_totalPages > 0) {
                co_await me->updateCurrentPage(nullptr);
                if (const auto listener = me->delegate()) {
                    listener->pageItemChanged(me->getCurrentPageItemNumber());
                }
            }
        } else if (me->m_scrollScrubber) {
            me->m_scrollScrubber->resetScrollDelta();
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), settle);
}

void ContentViewController::scrollViewDidEndScrollingAnimation(ScrollType) {
    if (m_scrollScrubber) {
        m_scrollScrubber->scrollViewDidEndScrollingAnimation();
    }
}

void ContentViewController::pageDidScroll(PageCell& cell, bool followsLink) {
    const auto webView = cell.page()->pageWebView();
    if (m_currentPage.get() == &cell) {
        // The page's length may have changed with its layout: the indicator counts again.
        pagesForCurrentPage(m_currentPage);
    }
    if (webView) {
        // A link followed within the chapter leaves the bars as they are.
        scrollViewDidScroll(ScrollType::page, webView->contentOffset(), !followsLink);
    }
}

void ContentViewController::pageDidChangeLength(PageCell& cell) {
    if (m_currentPage.get() != &cell) {
        return;
    }
    // The indicator counts again; the bars stay as they are.
    pagesForCurrentPage(m_currentPage);
    if (const auto listener = delegate()) {
        listener->pageItemChanged(getCurrentPageItemNumber());
    }
}

void ContentViewController::pageWillBeginDragging(PageCell&, QPointF contentOffset) {
    scrollViewWillBeginDragging(ScrollType::page, contentOffset);
}

void ContentViewController::pageDidEndDragging(PageCell& cell, bool willDecelerate) {
    scrollViewDidEndDragging(ScrollType::page, willDecelerate);
    // A drag that stops dead has settled where the finger left the page, and no deceleration
    // will keep that offset: kept here, however far its moves jumped (a loaded engine shows a
    // drag in few, long steps).
    const auto webView = cell.page()->pageWebView();
    const std::optional<int> number = cell.page()->pageNumber();
    if (!willDecelerate && webView && number && direction() == ScrollDirection::horizontalWithVerticalContent) {
        m_currentWebViewScrollPositions.insert(*number - 1, webView->contentOffset());
    }
}

void ContentViewController::pageDidEndDecelerating(PageCell& cell) {
    if (const auto webView = cell.page()->pageWebView()) {
        scrollViewDidEndDecelerating(ScrollType::page, webView->contentOffset(), cell.page()->pageNumber());
    }
}

void ContentViewController::pageDidEndScrollingAnimation(PageCell&) {
    scrollViewDidEndScrollingAnimation(ScrollType::page);
}

void ContentViewController::pageWillLoad(PageCell& cell) {
    if (const auto listener = pageDelegate()) {
        listener->pageWillLoad(*cell.page());
    }
}

void ContentViewController::pageDidLoad(PageCell& cell) {
    auto handle = [me = self(), cell = cell.shared_from_this()] { return me->handlePageDidLoad(cell); };
    Platform::Task<void>::on(Platform::MainActor::shared(), handle);
}

Platform::Async<void> ContentViewController::handlePageDidLoad(std::shared_ptr<PageCell> cell) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const auto configuration = m_reader->configuration();
    const std::optional<QVariantMap> saved =
        configuration->loadSavedPositionForCurrentBook ? m_reader->savedPositionForCurrentBook() : std::nullopt;
    const bool firstLoad = m_isFirstLoad;
    if (saved) {
        const std::optional<int> savedPage = integerValue(saved->value(QStringLiteral("pageNumber")));
        const std::optional<double> savedOffset = floatingValue(saved->value(
            direction() == ScrollDirection::horizontal ? QStringLiteral("pageOffsetX") : QStringLiteral("pageOffsetY")));
        if (m_isFirstLoad) {
            co_await updateCurrentPage(cell);
            m_isFirstLoad = false;
            // The offset is how far into the page the view was, along the reading direction:
            // for a right-to-left book read sideways, from the page's right end.
            if (savedPage && *savedPage == m_currentPageNumber && savedOffset && *savedOffset > 0) {
                cell->page()->scrollPageToOffset(*savedOffset, false);
            }
        }
        // A right-to-left page is not sent to its far end here: its web view counts from its
        // start, at the right, where it opens.
    } else if (m_isFirstLoad) {
        co_await updateCurrentPage(cell);
        m_isFirstLoad = false;
    }
    // A link, a contents entry or a highlight that led here names an element of the page: shown
    // now that the page is there, before it is first seen, and kept shown while the page goes
    // on laying itself out. Asked before, the page (not there yet) would put it at its start.
    const bool anchored = co_await showPendingAnchor(cell);
    if (!anchored && direction() == ScrollDirection::horizontalWithVerticalContent) {
        const std::optional<int> number = cell->page()->pageNumber();
        const auto webView = cell->page()->pageWebView();
        if (number && webView) {
            if (const std::optional<QPointF> stored = storedScrollPosition(*number - 1)) {
                webView->setContentOffset(*stored, false);
            }
        }
    }
    // Placed where it is read (the place kept, a stored offset): the cell shows the page once
    // the engine shows it so.
    cell->showPageOnceDrawn();
    if (const auto listener = pageDelegate()) {
        listener->pageDidLoad(*cell->page());
    }
    if (!firstLoad && cell == m_currentPage) {
        // Moved to before it had loaded (a far chapter): its text, and so its reading time,
        // is there only now.
        const std::optional<qint64> minutes = co_await cell->page()->getReadingTime();
        co_await Platform::MainActor::shared().enter();
        if (m_pageIndicatorView && cell == m_currentPage) {
            m_pageIndicatorView->totalMinutes = static_cast<int>(minutes.value_or(0));
            pagesForCurrentPage(cell);
        }
    }
}

Platform::Async<bool> ContentViewController::showPendingAnchor(std::shared_ptr<PageCell> cell) {
    co_await Platform::MainActor::shared().enter();
    const auto me = self();
    const std::optional<int> number = cell->page()->pageNumber();
    if (!m_pendingAnchor || m_pendingAnchor->fragment.isEmpty() || number != m_pendingAnchor->page) {
        co_return false;
    }
    const PendingAnchor anchor = *std::exchange(m_pendingAnchor, std::nullopt);
    co_return co_await cell->page()->showAnchor(anchor.fragment, anchor.avoidBeginning);
}

void ContentViewController::showPendingAnchorOnceLoaded() {
    auto show = [me = self()]() -> Platform::Async<void> {
        co_await me->currentPageLoaded();
        const std::shared_ptr<PageCell> cell = me->m_currentPage;
        if (cell && cell->page()->status.value() == EPUBPageView::Status::loaded) {
            co_await me->showPendingAnchor(cell);
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), show);
}

void ContentViewController::pageWheeledPastEnd(PageCell& cell, int step) {
    if (m_wheelMoving || m_isScrolling || cell.page()->pageNumber() != m_currentPageNumber) {
        return; // the rest of a turn already taking the reader on
    }
    m_wheelMoving = true;
    auto move = [me = self(), step]() -> Platform::Async<void> {
        if (step > 0) {
            co_await me->changePageToNext();
        } else if (me->m_currentPageNumber > 1) {
            co_await me->changePageToPrevious();
            co_await me->showCurrentPageEnd(); // going back, one reads on from the end of the page before
        }
        me->m_wheelMoving = false;
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), move);
}

std::optional<QString> ContentViewController::htmlContentForPage(PageCell& cell, const QString& htmlContent) {
    if (const auto listener = delegate()) {
        return listener->htmlContentForPage(*cell.page(), htmlContent);
    }
    return std::nullopt;
}

void ContentViewController::pageTap(PageCell& cell) {
    // The bars answer taps through the page view itself; the page delegate hears of them here.
    if (const auto listener = pageDelegate()) {
        listener->pageTap(*cell.page());
    }
}

void ContentViewController::chapterListDidSelect(const ePUB::TOCReferencePtr& reference) {
    auto select = [me = self(), reference]() -> Platform::Async<void> {
        const auto book = me->m_reader->book();
        int position = book ? book->numberOfSpineReferences() : 0;
        if (book && reference && reference->resource) {
            const auto& spine = book->spine.spineReferences;
            for (int index = 0; index < spine.size(); ++index) {
                const auto& resource = spine[index].resource;
                if (resource && resource->id == reference->resource->id && resource->href == reference->resource->href) {
                    position = index;
                    break;
                }
            }
        }
        if (!reference || !reference->resource || position >= me->m_totalPages) {
            std::fputs("Failed to load book because the requested resource is missing.\n", stdout);
            std::fflush(stdout);
            co_return;
        }
        const QString fragment = reference->fragmentID.value_or(QString());
        me->m_pendingAnchor.reset();
        if (!fragment.isEmpty()) {
            me->m_pendingAnchor = PendingAnchor{position + 1, fragment, true};
        }
        co_await me->changePageWith(Platform::IndexPath{0, position}, false);
        co_await me->updateCurrentPage(nullptr);
        me->showPendingAnchorOnceLoaded();
        // A recording being read goes on from the chosen entry, not from the page left.
        const auto player = me->m_reader->readerAudioPlayer();
        if (player && player->playing() && book->hasAudio()) {
            player->playAudio(reference->resource->href.value_or(QString()), reference->fragmentID.value_or(QString()));
        }
    };
    Platform::Task<void>::on(Platform::MainActor::shared(), select);
}

void ContentViewController::chapterListDidDismiss() {
    // The entry's element is shown once its page has loaded (`chapterListDidSelect`), whether
    // the contents have gone by then or not.
    auto dismissed = [me = self()]() -> Platform::Async<void> { co_await me->updateCurrentPage(nullptr); };
    Platform::Task<void>::on(Platform::MainActor::shared(), dismissed);
}

ePUB::ResourcePtr ContentViewController::getCurrentChapter() const {
    const auto book = m_reader->book();
    const ePUB::ResourcePtr current = book ? book->spineResource(m_currentPageNumber - 1) : nullptr;
    if (!current) {
        return nullptr;
    }
    std::function<ePUB::ResourcePtr(const QList<ePUB::TOCReferencePtr>&)> walk =
        [&](const QList<ePUB::TOCReferencePtr>& entries) -> ePUB::ResourcePtr {
        for (const auto& entry : entries) {
            if (entry && sameResource(entry->resource, current)) {
                return entry->resource;
            }
            if (entry && !entry->children.isEmpty()) {
                if (auto found = walk(entry->children)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    return walk(book->flatTableOfContents);
}

std::optional<QString> ContentViewController::getCurrentChapterName() const {
    const auto book = m_reader->book();
    const ePUB::ResourcePtr current = book ? book->spineResource(m_currentPageNumber - 1) : nullptr;
    if (!current) {
        return std::nullopt;
    }
    std::function<std::optional<QString>(const QList<ePUB::TOCReferencePtr>&)> walk =
        [&](const QList<ePUB::TOCReferencePtr>& entries) -> std::optional<QString> {
        for (const auto& entry : entries) {
            if (!entry) {
                continue;
            }
            if (sameResource(entry->resource, current) && entry->title) {
                return entry->title;
            }
            if (!entry->children.isEmpty()) {
                if (auto found = walk(entry->children)) {
                    return found;
                }
            }
        }
        return std::nullopt;
    };
    return walk(book->flatTableOfContents);
}

std::optional<QString> ContentViewController::currentChapterHref() const {
    const auto chapter = getCurrentChapter();
    return chapter ? chapter->href : std::nullopt;
}

double ContentViewController::getCurrentChapterProgress() const {
    return ReaderLayout::chapterProgress(m_currentPageNumber, m_totalPages);
}

} // namespace zEREZed
