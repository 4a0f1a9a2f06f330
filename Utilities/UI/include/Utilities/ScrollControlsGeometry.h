#pragma once

#include <Utilities/ScrollControlIndicator.h>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

/// The arithmetic and decisions of the manual scroll controls (pull controls past the ends of
/// a scroll view, navigation buttons on its edges), as plain functions of the scroll view's
/// geometry. Any thread.
namespace Utilities::ScrollControls {

/// An edge of the scroll view; `leading` is the left (minimum x) edge whatever the layout
/// direction.
enum class IndicatorPosition { top = 0, trailing = 1, bottom = 2, leading = 3 };
IndicatorPosition inverse(IndicatorPosition position);
bool isVerticalAxis(IndicatorPosition position);
inline bool isHorizontalAxis(IndicatorPosition position) { return !isVerticalAxis(position); }

enum class HoverOptions { allEdges = 0, horizontalOnly = 1 };

/// The scroll view's geometry as the controls read it.
struct ScrollGeometry {
    QPointF contentOffset;
    QSizeF contentSize;
    QSizeF boundsSize;
};

/// How far the content is pulled past an edge (negative: not past it).
double pullDistance(IndicatorPosition position, const ScrollGeometry& geometry);
/// The pull as a share of what triggers it (a quarter of the shorter side). A scroll view
/// without area gives no pull at all: nothing.
std::optional<double> pullRatio(IndicatorPosition position, const ScrollGeometry& geometry);

/// The pull arrow for a distance: invisible up to 20 points, opaque and full size at 40,
/// never drawn below half size.
struct ArrowAppearance {
    double alpha;
    double scale;
    bool operator==(const ArrowAppearance&) const = default;
};
ArrowAppearance arrowAppearance(double distance);

/// Where a pull arrow's container lies in the content, beyond the edge.
QRectF pullContainerFrame(IndicatorPosition position, QSizeF contentSize, QSizeF boundsSize);
/// The offset that shows a pull arrow whole (99 points past the edge).
QPointF revealOffset(IndicatorPosition position, QSizeF contentSize, QSizeF boundsSize);
/// Whether the content already sits at `target` (within 0.3 points on both axes).
bool isAtOffset(QPointF offset, QPointF target);

/// The arrow of a pull control points the way the content is pulled; a navigation button
/// points toward its edge.
ScrollControlIndicator::Orientation pullArrowOrientation(IndicatorPosition position);
ScrollControlIndicator::Orientation navigationArrowOrientation(IndicatorPosition position);
/// A navigation button's size: as given on the left and right edges, turned on the others.
QSizeF navigationButtonSize(IndicatorPosition position, QSizeF size);

/// What the navigation buttons do when the pointer moves to `location` (in the overlay).
enum class HoverChange { none, fadeIn, fadeOut };
HoverChange hoverChange(QPointF location, QSizeF containerSize, HoverOptions options, double containerAlpha,
                        QSizeF contentSize, bool anyButtonHovered);

} // namespace Utilities::ScrollControls
