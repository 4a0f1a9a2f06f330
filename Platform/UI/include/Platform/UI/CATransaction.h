#pragma once

#include <QEasingCurve>

namespace Platform {

/// The platform's ease-in-ease-out timing: the cubic Bézier curve from (0, 0) to (1, 1) with
/// the control points (0.42, 0) and (0.58, 1). The one curve for every ease-in-ease-out
/// animation.
QEasingCurve easeInEaseOut();

/// The animation settings that layer changes made now take: a duration and a timing curve.
/// `begin`/`commit` nest explicit transactions, each starting from the settings around it;
/// settings made outside any explicit one belong to the implicit transaction of this turn
/// of the main queue and are forgotten at the end of it. Main thread only.
class CATransaction {
public:
    /// The duration when none was set, as the platform's.
    static constexpr double defaultAnimationDuration = 0.25;

    static void begin();
    /// Ends the innermost explicit transaction (nothing when none is open).
    static void commit();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    /// Linear when none was set.
    static QEasingCurve animationTimingFunction();
    static void setAnimationTimingFunction(QEasingCurve curve);
};

} // namespace Platform
