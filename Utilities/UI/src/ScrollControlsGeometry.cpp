/*
 * Computes the geometry of pulling a scroll view past its edges and of showing its arrows, without
 * touching a view. Pull distances lead to a ratio that tells when a pull is complete and to the
 * look of the arrow. Further functions place the arrow containers outside the content, give the
 * offset that reveals them and decide when hovering fades the navigation buttons. Offsets and
 * container frames are in content coordinates.
 */
#include <Utilities/ScrollControlsGeometry.h>

#include <algorithm>
#include <cmath>

namespace Utilities::ScrollControls {

namespace {
constexpr double arrowStart = 20;
constexpr double arrowRamp = 20;
constexpr double containerDepth = 100;
constexpr double containerGap = 10;
constexpr double revealDistance = 99;
constexpr double hoverBand = 100;
constexpr double contentSlack = 20;
} // namespace

IndicatorPosition inverse(IndicatorPosition position) {
    switch (position) {
    case IndicatorPosition::top: return IndicatorPosition::bottom;
    case IndicatorPosition::bottom: return IndicatorPosition::top;
    case IndicatorPosition::leading: return IndicatorPosition::trailing;
    case IndicatorPosition::trailing: return IndicatorPosition::leading;
    }
    return position;
}

bool isVerticalAxis(IndicatorPosition position) {
    return position == IndicatorPosition::top || position == IndicatorPosition::bottom;
}

// Measures how far the offset lies past the given edge. With content 1000 high in a view 600 high
// the bottom is reached at offset 400, so offset 450 gives 50 for the bottom and -450 for the top.
double pullDistance(IndicatorPosition position, const ScrollGeometry& g) {
    switch (position) {
    case IndicatorPosition::top: return -g.contentOffset.y();
    case IndicatorPosition::bottom: return g.contentOffset.y() - (g.contentSize.height() - g.boundsSize.height());
    case IndicatorPosition::leading: return -g.contentOffset.x();
    case IndicatorPosition::trailing: return g.contentOffset.x() - (g.contentSize.width() - g.boundsSize.width());
    }
    return 0;
}

std::optional<double> pullRatio(IndicatorPosition position, const ScrollGeometry& g) {
    // A full pull is a quarter of the shorter side, whatever the direction: a view of 300 by 600
    // needs 75 points, so a pull of 60 gives 0.8.
    const double threshold = 0.25 * std::min(g.boundsSize.width(), g.boundsSize.height());
    // A view without area would divide by zero, and every pull would count as complete.
    if (!(threshold > 0) || !std::isfinite(threshold))
        return std::nullopt;
    return pullDistance(position, g) / threshold;
}

// Nothing shows for the first 20 points, then the arrow fades in over the next 20. The scale never
// drops below one half: distance 30 gives alpha 0.5 and scale 0.5, 35 gives 0.75 for both, and
// from 40 on both are 1.
ArrowAppearance arrowAppearance(double distance) {
    const double d = distance - arrowStart;
    return {d <= 0 ? 0 : std::min(d, arrowRamp) / arrowRamp, std::clamp(d / arrowRamp, 0.5, 1.0)};
}

// The container is 100 deep and ends 10 short of the content. At the top it spans y from -110 to
// -10; below content 1000 high it spans 1010 to 1110.
QRectF pullContainerFrame(IndicatorPosition position, QSizeF content, QSizeF bounds) {
    switch (position) {
    case IndicatorPosition::top: return {0, -(containerDepth + containerGap), bounds.width(), containerDepth};
    case IndicatorPosition::bottom: return {0, content.height() + containerGap, bounds.width(), containerDepth};
    case IndicatorPosition::leading: return {-(containerDepth + containerGap), 0, containerDepth, bounds.height()};
    case IndicatorPosition::trailing: return {content.width() + containerGap, 0, containerDepth, bounds.height()};
    }
    return {};
}

// Goes 99 points past the edge, which is well beyond the 40 at which arrowAppearance gives a fully
// visible arrow.
QPointF revealOffset(IndicatorPosition position, QSizeF content, QSizeF bounds) {
    switch (position) {
    case IndicatorPosition::top: return {0, -revealDistance};
    case IndicatorPosition::bottom: return {0, content.height() - bounds.height() + revealDistance};
    case IndicatorPosition::leading: return {-revealDistance, 0};
    case IndicatorPosition::trailing: return {content.width() - bounds.width() + revealDistance, 0};
    }
    return {};
}

// Allows a difference below 0.3 on each axis, because an offset that was animated or rounded need
// not match exactly.
bool isAtOffset(QPointF offset, QPointF target) {
    return std::abs(offset.x() - target.x()) < 0.3 && std::abs(offset.y() - target.y()) < 0.3;
}

// A pull arrow lies beyond the edge and points back toward the content, so it is the opposite of
// navigationArrowOrientation.
ScrollControlIndicator::Orientation pullArrowOrientation(IndicatorPosition position) {
    using O = ScrollControlIndicator::Orientation;
    switch (position) {
    case IndicatorPosition::top: return O::pointingDown;
    case IndicatorPosition::trailing: return O::pointingLeft;
    case IndicatorPosition::bottom: return O::pointingUp;
    case IndicatorPosition::leading: return O::pointingRight;
    }
    return O::pointingRight;
}

ScrollControlIndicator::Orientation navigationArrowOrientation(IndicatorPosition position) {
    using O = ScrollControlIndicator::Orientation;
    switch (position) {
    case IndicatorPosition::top: return O::pointingUp;
    case IndicatorPosition::trailing: return O::pointingRight;
    case IndicatorPosition::bottom: return O::pointingDown;
    case IndicatorPosition::leading: return O::pointingLeft;
    }
    return O::pointingRight;
}

// The size is given for a button at the leading or trailing edge; top and bottom swap its sides,
// so 40 by 80 becomes 80 by 40.
QSizeF navigationButtonSize(IndicatorPosition position, QSizeF size) {
    return isVerticalAxis(position) ? size.transposed() : size;
}

HoverChange hoverChange(QPointF location, QSizeF container, HoverOptions options, double alpha, QSizeF content,
                        bool anyButtonHovered) {
    // The origin means that the pointer has left. The buttons then fade out unless the pointer is
    // over one of them.
    if (location == QPointF(0, 0))
        return !anyButtonHovered && alpha == 1 ? HoverChange::fadeOut : HoverChange::none;
    const double vertical = options == HoverOptions::allEdges ? hoverBand : 0;
    // The inner area leaves a band of 100 points at the sides, and at top and bottom only for
    // allEdges. In a container of 800 by 600 with all edges it spans (100, 100) to (700, 500).
    const QRectF inner = QRectF(QPointF(0, 0), container).adjusted(hoverBand, vertical, -hoverBand, -vertical);
    const bool inside = inner.contains(location);
    const bool contentLarger = content.width() - container.width() > contentSlack ||
                               content.height() - container.height() > contentSlack;
    // Fading starts only from a fully hidden or fully shown state, so an alpha in between changes
    // nothing. Fading in also needs content that exceeds the container by more than 20 points on
    // some axis.
    if (alpha == 0 && !inside && contentLarger)
        return HoverChange::fadeIn;
    if (alpha == 1 && inside)
        return HoverChange::fadeOut;
    return HoverChange::none;
}

} // namespace Utilities::ScrollControls
