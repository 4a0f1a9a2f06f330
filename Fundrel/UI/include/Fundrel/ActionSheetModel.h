#pragma once

#include <Platform/UI/UIGestureRecognizer.h>

#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace Fundrel::ActionSheet {

/// The fraction of the available height a resizable sheet takes.
enum class PresentationSize { full, regular, compact };

double rawValue(PresentationSize size);
/// The case whose raw value is exactly `raw`; none otherwise.
std::optional<PresentationSize> presentationSize(double raw);
/// In declaration order.
constexpr std::array<PresentationSize, 3> allPresentationSizes{PresentationSize::full, PresentationSize::regular,
                                                               PresentationSize::compact};
PresentationSize nextLarger(PresentationSize size);
PresentationSize nextSmaller(PresentationSize size);
/// The size of smallest raw value; none for an empty list.
std::optional<PresentationSize> smallest(const std::vector<PresentationSize>& sizes);

/// The sheet's width: a fraction of the presenting view's width with a lower bound, or the
/// width of its safe area.
struct RelativeWidth {
    double ratio;
    double minimumPoints;
};
struct FullWidth {};
using Width = std::variant<RelativeWidth, FullWidth>;

/// The sheet's height: resizable between allowed sizes, a fraction of the presenting view's
/// height, or points.
struct Resizable {
    PresentationSize initialSize;
    bool allowsDismissByDragging;
    std::vector<PresentationSize> allowedSizes;
};
struct FixedRatio {
    double ratio;
};
struct FixedHeight {
    double points;
};
using Height = std::variant<Resizable, FixedRatio, FixedHeight>;
inline const Height defaultFixedHeight = FixedRatio{0.5};

/// What lies between the sheet and the rest of the screen.
struct Dim {
    double alpha;
};
struct NoBackground {};
struct Transparent {};
using BackgroundMode = std::variant<Dim, NoBackground, Transparent>;
inline const BackgroundMode defaultDim = Dim{0.4};

/// The drag state of the handle: amounts and speeds in points and points per second.
struct DraggingUp {
    double dragAmount;
};
struct FinishedDraggingUp {
    double velocity;
};
struct DraggingDown {
    double dragAmount;
};
struct FinishedDraggingDown {
    double velocity;
};
struct Idle {};
using Drag = std::variant<DraggingUp, FinishedDraggingUp, DraggingDown, FinishedDraggingDown, Idle>;

/// The drag states a pan reports for `state` with translation `t` and velocity `v` (the y
/// values): began/changed give one dragging state, an end gives its finished state then idle,
/// `possible` gives idle, anything else nothing.
std::vector<Drag> dragStates(Platform::UIGestureRecognizer::State state, double t, double v);

/// The sheet's heights from the safe height of the presenting view and the paddings.
struct SheetHeights {
    double available;
    double minimum;
    double maximum;
};
SheetHeights sheetHeights(double safeHeight, double topPadding, double bottomPadding);
/// (available − |bottom|) × the size's raw value; `bottom` is the bottom constraint's
/// constant when there is one, else the bottom padding.
double sheetHeight(double available, double bottom, PresentationSize size);

/// Where a drag settles: the allowed size nearest to the current height `current` (ties:
/// the first listed; none listed: `regular`), changed by a flick faster than 1000 points per
/// second (v < 0 is upwards) to the next larger or smaller allowed size. `heightFor` gives
/// the height of a size, none without a presenting controller (those sizes are skipped).
PresentationSize settle(const Height& height, double current, double velocity,
                        const std::function<std::optional<double>(PresentationSize)>& heightFor);

/// The constants `applyPresentationSize` gives the height and width constraints.
struct SheetFrame {
    double height;
    double width;
};
SheetFrame sheetFrame(const Height& height, const Width& width, double boundsWidth,
                      double boundsHeight, double safeLeft, double safeRight, double safeBottom,
                      std::optional<double> resizableHeight);

} // namespace Fundrel::ActionSheet
