// The reading surface: changes of reading direction and rotation, keeping the page and the
// place inside it.
#include <zEREZed/Screens/ContentViewController.h>

#include <zEREZed/Screens/ReaderLayout.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/Timer.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <algorithm>
#include <chrono>

namespace zEREZed {

using namespace std::chrono_literals;

// Records where the page is as a share of its length, so that the place can be found again once
// the layout gives another length: offset 600 in a length of 2400 stores 0.25 and 2400. A length
// of 0 stores a share of 0 instead of dividing by it. With no current page or web view, both
// fields keep their last values.
void ContentViewController::updatePageOffsetRate() {
    const auto webView = m_currentPage ? m_currentPage->page()->pageWebView() : nullptr;
    if (!webView) {
        return;
    }
    const double length = ReaderLayout::alongContentAxis(direction(), webView->contentSize());
    const double offset = ReaderLayout::alongContentAxis(direction(), webView->contentOffset());
    m_pageOffsetRate = length == 0 ? 0 : offset / length;
    m_pageOffsetLength = length;
}

// Turns a share of the length back into an offset, using the length and direction in force at the
// time of the call. A caller changing direction must therefore set the new one first. The other
// axis is put at 0.
void ContentViewController::restorePageOffset(const std::shared_ptr<PageWebView>& webView, double rate) {
    const bool horizontal = ReaderLayout::contentAxisIsHorizontal(direction());
    const double length = ReaderLayout::alongContentAxis(direction(), webView->contentSize());
    const double target = ReaderLayout::restoredOffset(length, rate, horizontal, m_pageWidth);
    webView->setContentOffset(horizontal ? QPointF(target, 0) : QPointF(0, target), true);
}

// Switches direction in a fixed order: measure the place, change the configuration and the layout,
// move the collection to the current page, let the visible pages lay themselves out, then give the
// place back. Without a loaded web view or a collection nothing changes, not even the
// configuration.
void ContentViewController::setScrollDirection(ScrollDirection newDirection) {
    // A shared pointer of its own keeps the cell alive here, even if the new layout replaces the
    // current page.
    const std::shared_ptr<PageCell> cell = m_currentPage;
    const auto webView = cell ? cell->page()->pageWebView() : nullptr;
    if (!webView || !m_collectionView) {
        return;
    }
    // Measured before the configuration changes, since offset and length are read along the
    // direction's axis. The local copy of the rate then stays as it is if the field is measured
    // again before the timer below runs.
    updatePageOffsetRate();
    const double rate = m_pageOffsetRate;
    // A change that keeps the content axis leaves the page laid out as it is: there is no new
    // length to follow. A page that keeps its own place is left there, also laid out along the
    // other axis (a share of its length is coarser: pictures take another share of a chapter
    // read sideways than read down).
    const bool relaid =
        ReaderLayout::contentAxisIsHorizontal(direction()) != ReaderLayout::contentAxisIsHorizontal(newDirection);
    const bool keepsPlace = webView->keepsReadingPlace();
    m_reader->configuration()->scrollDirection = newDirection;
    // The axis the pages follow one another on is asked for separately from the axis of a page's
    // content; the two can differ, as with pages side by side whose text runs down.
    m_collectionViewLayout->scrollDirection = ReaderLayout::pagesScrollHorizontally(newDirection)
                                                  ? Platform::UICollectionViewFlowLayout::ScrollDirection::horizontal
                                                  : Platform::UICollectionViewFlowLayout::ScrollDirection::vertical;
    if (QWidget* cellView = cell->view()) {
        cellView->updateGeometry();
    }
    // Laid out again at the new offset, so that the page on screen keeps its cell (and its
    // loaded page) through the change.
    m_collectionViewLayout->invalidateLayout();
    m_collectionView->setContentOffset(
        ReaderLayout::collectionOffsetForPage(newDirection, m_currentPageNumber, QSizeF(m_pageWidth, m_pageHeight)), false);
    setCollectionViewProgressiveDirection();
    // The pages shown lay themselves out along the new direction, without a reload (which
    // would lose the place): once the page tells its new length, the place is given back
    // again at that length, unless the page keeps it itself.
    const double lengthBefore = ReaderLayout::alongContentAxis(newDirection, webView->contentSize());
    // The length was read just above, already along the new axis but before the pages lay
    // themselves out, so a later difference from it shows that the new layout has arrived.
    for (const Platform::IndexPath& path : m_collectionView->indexPathsForVisibleItems()) {
        if (const auto shown = cellAt(path)) {
            if (const auto shownWebView = shown->page()->pageWebView()) {
                shownWebView->setupScrollDirection();
            }
        }
    }
    if (const std::optional<int> number = cell->page()->pageNumber(); number && relaid && !keepsPlace) {
        followPlace(*number, rate, lengthBefore);
    }
    // Weak references let the controller, the cell and the web view go away before the timers
    // fire; the callbacks then do nothing.
    const std::weak_ptr<ContentViewController> weak = self();
    const std::weak_ptr<PageCell> weakCell = cell;
    Platform::Timer::singleShot(200ms, [weak, weakCell] {
        const auto controller = weak.lock();
        const auto page = weakCell.lock();
        if (controller && page && page->view()) {
            Platform::layer(page->view()).setTransform(controller->cellTransform());
        }
    });
    // Returning here, after the first timer is set, still lets a page that keeps its own place
    // receive its transform.
    if (keepsPlace) {
        return;
    }
    const std::weak_ptr<PageWebView> weakWebView = webView;
    // A first return to the place at whatever length the page has after 100 ms. If the length
    // changes later, the repeated checks of followTurnedPage restore it again.
    Platform::Timer::singleShot(100ms, [weak, weakWebView, rate] {
        const auto controller = weak.lock();
        const auto web = weakWebView.lock();
        if (controller && web) {
            controller->restorePageOffset(web, rate);
        }
    });
}

// The slider takes the scrolled share of the height, so a height of 0 is left out to avoid
// dividing by it.
void ContentViewController::updateScrubberSlider() {
    if (m_scrollScrubber && m_scrollScrubber->scrollableHeight() != 0) {
        m_scrollScrubber->setSliderValue(m_scrollScrubber->scrollPosition() / m_scrollScrubber->scrollableHeight());
    }
}

// Prepares the new geometry before the rotation: page size first, since the content size and
// offsets below are computed from it, then the indicator, slider and collection, and last the
// place that didRotate restores.
void ContentViewController::willRotate(Platform::UIInterfaceOrientation orientation, double duration) {
    if (!m_reader->isReaderReady() || !m_collectionView || !m_screenBounds) {
        return;
    }
    setPageSize(orientation);
    // The captured shared pointer keeps the controller alive while the task waits for the page
    // update.
    auto update = [me = self()]() -> Platform::Async<void> { co_await me->updateCurrentPage(nullptr); };
    Platform::Task<void>::on(Platform::MainActor::shared(), update);
    const auto isPortrait = [](Platform::UIInterfaceOrientation o) {
        return o == Platform::UIInterfaceOrientation::portrait || o == Platform::UIInterfaceOrientation::portraitUpsideDown;
    };
    // Turning from portrait to upside-down portrait keeps the same shape and skips this block.
    // With no orientation recorded yet, the block runs.
    if (!m_currentOrientation || isPortrait(orientation) != isPortrait(*m_currentOrientation)) {
        const QRectF bounds = *m_screenBounds;
        const bool wide = bounds.width() > bounds.height();
        const double collectionWidth = m_collectionView->width();
        const double collectionHeight = m_collectionView->height();
        m_collectionViewLayout->invalidateLayout();
        const ScrollDirection mode = direction();
        const QSizeF page(m_pageWidth, m_pageHeight);
        // The inner maximum keeps the clamp's upper limit from falling below 1 when there are no
        // pages; page number 0 becomes 1.
        const int current = std::clamp(m_currentPageNumber, 1, std::max(1, m_totalPages));
        // The block refers to the locals above by reference, so it must not outlive this call.
        Platform::animate(duration, [&] {
            if (m_pageIndicatorView) {
                // When the screen bounds are not wide, the collection's sides are swapped: a
                // collection 400 wide and 800 high with an indicator 40 high puts it at y 360, 800
                // wide.
                Platform::setFrame(m_pageIndicatorView.data(),
                                   QRectF(0, (wide ? collectionHeight : collectionWidth) - m_pageIndicatorHeight,
                                          wide ? collectionWidth : collectionHeight, m_pageIndicatorHeight));
                m_pageIndicatorView->reloadView(true);
            }
            if (QWidget* slider = m_scrollScrubber ? m_scrollScrubber->slider() : nullptr) {
                QRectF frame = Platform::frame(slider);
                frame.moveLeft(bounds.height() < bounds.width() ? bounds.width() - 100 : bounds.height() + 10);
                frame.setHeight((wide ? collectionHeight : collectionWidth) - 100);
                Platform::setFrame(slider, frame);
            }
            // Pages add up along the paging axis alone: 10 pages 400 wide give 4000 by one page
            // height, or one page width by ten heights. The size is set before the offset that has
            // to lie within it.
            m_collectionView->setContentSize(ReaderLayout::pagesScrollHorizontally(mode)
                                                 ? QSizeF(m_pageWidth * m_totalPages, m_pageHeight)
                                                 : QSizeF(m_pageWidth, m_pageHeight * m_totalPages));
            m_collectionView->setContentOffset(ReaderLayout::collectionOffsetForPage(mode, current, page), false);
            m_collectionViewLayout->invalidateLayout();
            updatePageOffsetRate();
        });
    }
    // Stored after the comparison above, and also when the shape stayed the same, so the next
    // rotation compares with this one.
    m_currentOrientation = orientation;
}

void ContentViewController::willAnimateRotation(Platform::UIInterfaceOrientation, double duration) {
    if (!m_reader->isReaderReady() || !m_collectionView) {
        return;
    }
    // Page numbers start at 1 and items at 0, so page 1 is item 0 and an unset page 0 gives item
    // -1, which the check below turns away.
    const Platform::IndexPath path{0, m_currentPageNumber - 1};
    if (!indexPathIsValid(path)) {
        return; // no page fixed yet
    }
    m_collectionView->scrollToItem(path, Platform::UICollectionViewScrollPosition::none, false);
    // True for the last two pages: of 10, pages 9 and 10. Their offset is also set explicitly, in
    // addition to the scroll to the item.
    if (m_currentPageNumber + 1 >= m_totalPages) {
        const QPointF offset = ReaderLayout::collectionOffsetForPage(direction(), m_currentPageNumber,
                                                                     QSizeF(m_pageWidth, m_pageHeight));
        Platform::animate(duration, [collection = m_collectionView, offset] {
            if (collection) {
                collection->setContentOffset(offset, false);
            }
        });
    }
}

// Gives the place back after the rotation, from the share and length last recorded by
// updatePageOffsetRate.
void ContentViewController::didRotate(Platform::UIInterfaceOrientation) {
    if (!m_reader->isReaderReady() || !m_currentPage) {
        return;
    }
    pagesForCurrentPage(m_currentPage);
    m_currentPage->refreshPageMode();
    updateScrubberSlider();
    const auto webView = m_currentPage->page()->pageWebView();
    if (webView && webView->keepsReadingPlace()) {
        return; // laid out at its new size, it shows the text it showed before
    }
    if (webView) {
        restorePageOffset(webView, m_pageOffsetRate);
    }
    // The restore just above may still have used the old length. Passing the length recorded
    // earlier lets the follow-up notice when the page reports another one.
    if (const std::optional<int> number = m_currentPage->page()->pageNumber()) {
        followPlace(*number, m_pageOffsetRate, m_pageOffsetLength);
    }
}

// Remembers a place and starts checking for the page's new length. A second call replaces the
// place being followed, so the latest change of direction or rotation wins.
void ContentViewController::followPlace(int page, double rate, double length) {
    // 3 s at most: a page that keeps its length needs nothing more.
    m_turnedPlace = TurnedPlace{page, rate, length, 30};
    if (!m_turnedPlaceTimer) {
        m_turnedPlaceTimer = std::make_unique<Platform::Timer>();
    }
    // The controller owns this timer; a shared pointer in its callback would make the two keep
    // each other alive.
    const std::weak_ptr<ContentViewController> weak = self();
    m_turnedPlaceTimer->start(
        100ms,
        [weak] {
            if (const auto controller = weak.lock()) {
                controller->followTurnedPage();
            }
        },
        Platform::Timer::Mode::repeating);
}

// One tick of the follow-up: it gives up, waits for the next tick, or restores the place once and
// stops.
void ContentViewController::followTurnedPage() {
    const auto webView = m_currentPage ? m_currentPage->page()->pageWebView() : nullptr;
    // The order matters: the place is tested before it is read, and a web view implies a current
    // page. The counter goes down only when the earlier tests let the tick through; from 30,
    // thirty such ticks compare lengths and the next reaches -1 and stops.
    if (!m_turnedPlace || !webView || m_currentPage->page()->pageNumber() != m_turnedPlace->page || m_isScrolling ||
        --m_turnedPlace->checksLeft < 0) {
        m_turnedPlace.reset(); // another page, a finger on the pages, or the page kept its length
        m_turnedPlaceTimer->stop();
        return;
    }
    const double length = ReaderLayout::alongContentAxis(direction(), webView->contentSize());
    // A length of 0 counts as not known yet. With 2400 remembered, a page still at 2400 waits, and
    // one at 3000 is restored.
    if (length > 0 && length != m_turnedPlace->length) {
        // Comes before the reset, which discards the rate used here.
        restorePageOffset(webView, m_turnedPlace->rate);
        m_turnedPlace.reset();
        m_turnedPlaceTimer->stop();
    }
}

} // namespace zEREZed
