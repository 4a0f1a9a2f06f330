/*
 * Holds the plain arithmetic of the bottom sheet, free of views: named sizes map to shares of the
 * height, and gestures map to drag events. sheetHeights works out the room, sheetHeight takes a
 * size's share of it, and settle compares such heights with the current one to choose where a
 * released sheet rests. sheetFrame then turns the height and width rules into final numbers.
 * Nothing here keeps state, so each result depends only on the arguments.
 */
#include <Fundrel/ActionSheetModel.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Fundrel::ActionSheet {

double rawValue(PresentationSize size) {
    switch (size) {
    case PresentationSize::full: return 1.0;
    case PresentationSize::regular: return 0.5;
    case PresentationSize::compact: return 0.3;
    }
    return 0;
}

// The comparison is exact, so 0.3 gives compact while 0.31 gives nullopt. A number that went
// through arithmetic first may fail to match.
std::optional<PresentationSize> presentationSize(double raw) {
    for (PresentationSize size : allPresentationSizes) {
        if (rawValue(size) == raw) {
            return size;
        }
    }
    return std::nullopt;
}

// Full is its own next larger size, just as compact is its own next smaller one, so stepping never
// leaves the range.
PresentationSize nextLarger(PresentationSize size) {
    return size == PresentationSize::compact ? PresentationSize::regular : PresentationSize::full;
}

PresentationSize nextSmaller(PresentationSize size) {
    return size == PresentationSize::full ? PresentationSize::regular : PresentationSize::compact;
}

std::optional<PresentationSize> smallest(const std::vector<PresentationSize>& sizes) {
    if (sizes.empty()) {
        return std::nullopt;
    }
    return *std::min_element(sizes.begin(), sizes.end(),
                             [](PresentationSize a, PresentationSize b) { return rawValue(a) < rawValue(b); });
}

// Direction comes from the sign of t alone, and v adds only its magnitude. A t of exactly 0 counts
// as an upward drag.
std::vector<Drag> dragStates(Platform::UIGestureRecognizer::State state, double t, double v) {
    using State = Platform::UIGestureRecognizer::State;
    switch (state) {
    case State::began:
    case State::changed:
        if (t > 0) {
            return {DraggingDown{t}};
        }
        return {DraggingUp{std::abs(t)}};
    case State::ended:
    case State::cancelled:
    case State::failed:
        if (t > 0) {
            // The finish event comes before Idle, so a subscriber can settle the sheet before it
            // sees the drag as over.
            return {FinishedDraggingDown{std::abs(v)}, Idle{}};
        }
        return {FinishedDraggingUp{std::abs(v)}, Idle{}};
    case State::possible:
        return {Idle{}};
    }
    return {};
}

SheetHeights sheetHeights(double safeHeight, double topPadding, double bottomPadding) {
    // With a safe height of 800 and paddings of 8, 764 is available and the middle value is 229.2.
    const double available = safeHeight - bottomPadding - topPadding - 20;
    return {available, available * 0.3, available};
}

double sheetHeight(double available, double bottom, PresentationSize size) {
    // The sign of bottom is dropped, so a padding of 8 and a constraint constant of -8 give the
    // same height.
    return (available - std::abs(bottom)) * rawValue(size);
}

// Picks the allowed size nearest to the current height, then moves one step if the release was
// fast. With heights 700, 350 and 210 and a current height of 400, the distances are 300, 50 and
// 190, so regular wins; a velocity of -1500 then moves it to full.
PresentationSize settle(const Height& height, double current, double velocity,
                        const std::function<std::optional<double>(PresentationSize)>& heightFor) {
    const auto* resizable = std::get_if<Resizable>(&height);
    const std::vector<PresentationSize> allowed = resizable ? resizable->allowedSizes : std::vector<PresentationSize>{};
    PresentationSize nearest = PresentationSize::regular;
    double nearestDistance = std::numeric_limits<double>::max();
    for (PresentationSize size : allowed) {
        const auto sizeHeight = heightFor(size);
        // Sizes without a known height are passed over; if none has one, regular stays the answer.
        if (!sizeHeight) {
            continue;
        }
        const double distance = std::abs(*sizeHeight - current);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = size;
        }
    }
    // A speed of exactly 1000 still counts as slow. A height that isn't resizable has no allowed
    // sizes and always ends here with regular.
    if (std::abs(velocity) <= 1000 || !resizable) {
        return nearest;
    }
    auto holds = [&allowed](PresentationSize size) {
        return std::find(allowed.begin(), allowed.end(), size) != allowed.end();
    };
    if (velocity < 0) {
        const PresentationSize larger = nextLarger(nearest);
        // With only compact and full allowed, a fast upward release from compact skips the missing
        // regular and lands on full.
        return holds(larger) ? larger : PresentationSize::full;
    }
    const PresentationSize smaller = nextSmaller(nearest);
    return holds(smaller) ? smaller : smallest(allowed).value_or(PresentationSize::full);
}

SheetFrame sheetFrame(const Height& height, const Width& width, double boundsWidth,
                      double boundsHeight, double safeLeft, double safeRight, double safeBottom,
                      std::optional<double> resizableHeight) {
    double h = 0;
    if (const auto* fixedHeight = std::get_if<FixedHeight>(&height)) {
        h = fixedHeight->points;
    } else if (const auto* ratio = std::get_if<FixedRatio>(&height)) {
        h = boundsHeight * ratio->ratio;
    } else {
        h = resizableHeight.value_or(boundsHeight * 0.5);
    }
    const double safeWidth = boundsWidth - safeLeft - safeRight;
    double w = safeWidth;
    if (const auto* relative = std::get_if<RelativeWidth>(&width)) {
        // The minimum can widen the ratio's result, but the safe width has the last word. With
        // ratio 0.5 and minimum 600, bounds of 1000 give 600, while bounds of 400 without side
        // insets give 400.
        w = std::min(safeWidth, std::max(relative->ratio * boundsWidth, relative->minimumPoints));
    }
    // The bottom inset is added so that the sheet's background reaches the screen edge while its
    // content keeps the full height h.
    return {h + safeBottom, w};
}

} // namespace Fundrel::ActionSheet
