#pragma once

#include <zEREZed/DisplayEnums.h>
#include <zEREZed/ReaderScreens.h>

#include <Platform/UI/IndexPath.h>
#include <Platform/UI/UIDevice.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// The arithmetic of the reading surface: page sizes, overlay frames, page items, the item
// taken as current, the scroll direction and the position inside a page. Pure functions, so
// that the controller's choices can be checked as tables.
namespace zEREZed::ReaderLayout {

/// Whether positions inside a page run along x (only the horizontal direction).
bool contentAxisIsHorizontal(ScrollDirection direction);
/// Whether the collection of pages scrolls sideways (horizontal, and horizontal with
/// vertical content).
bool pagesScrollHorizontally(ScrollDirection direction);
/// The coordinate of `point` (or side of `size`) along the content axis.
double alongContentAxis(ScrollDirection direction, QPointF point);
double alongContentAxis(ScrollDirection direction, QSizeF size);
/// The coordinate that direction tracking compares: the content axis for a page's own scroll
/// view; for the collection of pages, x whenever it scrolls sideways.
double trackedCoordinate(ScrollDirection direction, bool isCollectionView, QPointF offset);

/// The usable area: the view's frame less the bottom safe-area inset.
QRectF screenBounds(QRectF viewFrame, double bottomInset);
/// One page for an orientation: portrait takes the narrower side as width, every other
/// orientation (unknown included) the wider one.
QSizeF pageSize(QRectF screenBounds, Platform::UIInterfaceOrientation orientation);
/// The page indicator's strip along the bottom.
QRectF pageIndicatorFrame(QRectF screenBounds, double indicatorHeight, double bottomInset);
/// The scrubber's slider beside the page; higher up when the bars may be hidden.
QRectF scrubberFrame(QSizeF pageSize, bool barsMayHide);

/// The screenful of a page at `offset`: 0 for an empty page size, else ceil(offset ÷ size) + 1.
int pageItem(double offset, double pageSize);
/// The number of screenfuls of a content length: ceil(length ÷ size), 0 for an empty size.
int pageItemCount(double contentLength, double pageSize);
/// Progress through a page in whole percent (the remainder dropped), 0…100.
float pageProgress(int pageItem, double contentLength, double pageSize);
/// Progress through the book by page number, in whole percent.
double chapterProgress(int currentPageNumber, int totalPages);

/// The visible item taken as current: row 0 with none; with two or more, the greater of the
/// first and last after a movement left or up, else the smaller.
Platform::IndexPath currentIndexPath(const std::vector<Platform::IndexPath>& visible,
                                     ScrollScrubberDirection lastDirection);
/// The direction of a movement from `previous` to `current` (both on the tracked axis).
ScrollScrubberDirection scrollDirectionAfter(ScrollDirection mode, ScrollScrubberDirection lastDirection,
                                             double previous, double current);

/// The offset of the collection of pages that shows `pageNumber` (1-based): x only for the
/// horizontal direction, y for every other one.
QPointF collectionOffsetForPage(ScrollDirection direction, int pageNumber, QSizeF pageSize);
/// Where a page's content goes back to after its layout changed: `rate` of the content
/// length, rounded to whole page widths when positions run along x.
double restoredOffset(double contentLength, double rate, bool horizontalAxis, double pageWidth);
/// The start of screenful `pageItem` in a page `contentWidth` wide, shown `cellWidth` at a time.
double pageItemTarget(double cellWidth, double contentWidth, int pageItem);

/// A turn of the mouse wheel over a page, `delta` along the content axis (negative: onwards),
/// with the page at `offset` of `contentLength`, `boundsLength` of it on screen: +1 when it
/// goes on past the page's end, -1 when it goes back before its start, 0 when the page itself
/// scrolls (the web engine keeps such turns to itself, so the pages never saw them).
int wheelLeavesPage(double offset, double contentLength, double boundsLength, double delta);
/// The start of the last screenful.
double lastPageItemTarget(double cellWidth, double contentWidth);

} // namespace zEREZed::ReaderLayout
