/*
 * Works out the reader's geometry as functions without state: which axis a scroll direction uses,
 * where the page, indicator and scrubber lie, and how offsets turn into page numbers and back.
 * Page numbers count from 1 while offsets count from 0, hence the added or subtracted one in the
 * conversions. Zero sizes are caught before a division and give 0.
 */
#include <zEREZed/Screens/ReaderLayout.h>

#include <algorithm>
#include <cmath>

namespace zEREZed::ReaderLayout {

bool contentAxisIsHorizontal(ScrollDirection direction) { return direction == ScrollDirection::horizontal; }

bool pagesScrollHorizontally(ScrollDirection direction) {
    return direction == ScrollDirection::horizontal || direction == ScrollDirection::horizontalWithVerticalContent;
}

double alongContentAxis(ScrollDirection direction, QPointF point) {
    return contentAxisIsHorizontal(direction) ? point.x() : point.y();
}

double alongContentAxis(ScrollDirection direction, QSizeF size) {
    return contentAxisIsHorizontal(direction) ? size.width() : size.height();
}

double trackedCoordinate(ScrollDirection direction, bool isCollectionView, QPointF offset) {
    // In this mode a collection view moves sideways between pages while the content inside a page
    // runs vertically, so the collection is tracked by x and the rest by the content axis.
    if (isCollectionView && direction == ScrollDirection::horizontalWithVerticalContent) {
        return offset.x();
    }
    return alongContentAxis(direction, offset);
}

QRectF screenBounds(QRectF viewFrame, double bottomInset) {
    return QRectF(viewFrame.x(), viewFrame.y(), viewFrame.width(), viewFrame.height() - bottomInset);
}

QSizeF pageSize(QRectF bounds, Platform::UIInterfaceOrientation orientation) {
    const double narrow = std::min(bounds.width(), bounds.height());
    const double wide = std::max(bounds.width(), bounds.height());
    const bool portrait = orientation == Platform::UIInterfaceOrientation::portrait ||
                          orientation == Platform::UIInterfaceOrientation::portraitUpsideDown;
    // The orientation decides which side is the width, whatever shape bounds has: 800 by 600 in
    // portrait gives 600 by 800. Orientations other than the two portrait ones count as landscape.
    return portrait ? QSizeF(narrow, wide) : QSizeF(wide, narrow);
}

QRectF pageIndicatorFrame(QRectF bounds, double indicatorHeight, double bottomInset) {
    // The strip reaches bottomInset below bounds: with height 800, indicator 20 and inset 34 it
    // starts at 780 and ends at 834.
    return QRectF(0, bounds.height() - indicatorHeight, bounds.width(), indicatorHeight + bottomInset);
}

QRectF scrubberFrame(QSizeF page, bool barsMayHide) {
    return QRectF(page.width() + 10, barsMayHide ? 50 : 74, 40, page.height() - 100);
}

int pageItem(double offset, double size) {
    if (size == 0) {
        return 0;
    }
    // A partly scrolled page counts as the next one: with size 400, offset 0 gives 1, offset 400
    // gives 2 and offset 401 gives 3.
    return static_cast<int>(std::ceil(offset / size)) + 1;
}

int pageItemCount(double contentLength, double size) {
    if (size == 0) {
        return 0;
    }
    return static_cast<int>(std::ceil(contentLength / size));
}

float pageProgress(int item, double contentLength, double size) {
    const int count = pageItemCount(contentLength, size);
    if (count <= 0) {
        return 0;
    }
    // The division is between integers, so the percentage is cut to a whole number: item 1 of 3
    // gives 33. An item past the count is held at 100.
    return std::clamp(static_cast<float>(item * 100 / count), 0.0F, 100.0F);
}

double chapterProgress(int currentPageNumber, int totalPages) {
    if (totalPages == 0) {
        return 0;
    }
    // Divided as integers before the cast, so page 2 of 3 gives 66 and not 66.67.
    return static_cast<double>(currentPageNumber * 100 / totalPages);
}

Platform::IndexPath currentIndexPath(const std::vector<Platform::IndexPath>& visible,
                                     ScrollScrubberDirection lastDirection) {
    if (visible.empty()) {
        return Platform::IndexPath{0, 0};
    }
    if (visible.size() == 1) {
        return visible.front();
    }
    const auto& first = visible.front();
    const auto& last = visible.back();
    const bool forward = lastDirection == ScrollScrubberDirection::left || lastDirection == ScrollScrubberDirection::up;
    // Just the two ends of the list are compared, and comparing them makes the result independent
    // of which end comes first. Left and up pick the later path, the other directions the earlier
    // one.
    return forward ? std::max(first, last) : std::min(first, last);
}

ScrollScrubberDirection scrollDirectionAfter(ScrollDirection mode, ScrollScrubberDirection lastDirection,
                                             double previous, double current) {
    // Equal offsets count as going back when the last direction was left or up, and as going
    // forward otherwise.
    const bool goingBack = lastDirection == ScrollScrubberDirection::left
                               ? current <= previous
                               : current < previous || (current == previous && lastDirection == ScrollScrubberDirection::up);
    if (pagesScrollHorizontally(mode)) {
        return goingBack ? ScrollScrubberDirection::right : ScrollScrubberDirection::left;
    }
    return goingBack ? ScrollScrubberDirection::down : ScrollScrubberDirection::up;
}

QPointF collectionOffsetForPage(ScrollDirection direction, int pageNumber, QSizeF page) {
    if (contentAxisIsHorizontal(direction)) {
        return QPointF((pageNumber - 1) * page.width(), 0);
    }
    return QPointF(0, page.height() * (pageNumber - 1));
}

double restoredOffset(double contentLength, double rate, bool horizontalAxis, double pageWidth) {
    double target = contentLength * rate;
    if (horizontalAxis && pageWidth != 0) {
        // Snaps to a whole page, since a changed content length seldom puts the rate on a page
        // edge: 3000 * 0.45 is 1350, which with pages of 400 rounds to page edge 1200.
        target = std::round(target / pageWidth) * pageWidth;
    }
    return target;
}

int wheelLeavesPage(double offset, double contentLength, double boundsLength, double delta) {
    // A pixel of slack: the engine reports the end of a page in fractions.
    if (delta < 0 && offset + boundsLength >= contentLength - 1) {
        return 1;
    }
    if (delta > 0 && offset <= 1) {
        return -1;
    }
    return 0;
}

double pageItemTarget(double cellWidth, double contentWidth, int item) {
    // Items count from 1, so item 3 with cells of 400 starts at 800. A target past the content
    // falls back to its last cell: item 5 in a width of 1000 gives 600.
    double target = contentWidth > 0 && cellWidth > 0 ? cellWidth * item - cellWidth : 0;
    if (target > contentWidth) {
        target = contentWidth - cellWidth;
    }
    return std::max(0.0, target);
}

double lastPageItemTarget(double cellWidth, double contentWidth) {
    // Apart from rounding this is contentWidth - cellWidth, so 1200 with cells of 400 gives 800. A
    // cell wider than the content would go negative and is raised to 0 below.
    const double target = contentWidth > 0 && cellWidth > 0 ? (contentWidth / cellWidth) * cellWidth - cellWidth : 0;
    return std::max(0.0, target);
}

} // namespace zEREZed::ReaderLayout
