#pragma once

#include <QEasingCurve>

namespace Platform {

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
