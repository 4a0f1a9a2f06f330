#include <Platform/UI/UIViewAnimation.h>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// The spring is tuned so that its slowest motion has died down to a thousandth of the
// distance when the duration is up; the small rest is taken out at the end (see below).
const double settledDecay = std::log(1000.0);
// An undamped spring never settles: the lightest damping taken.
constexpr double lightestDamping = 0.01;

/// What is left of the distance (1 at the start) after `t` seconds.
double remaining(double ratio, double omega, double velocity, double t) {
    if (std::abs(ratio - 1) < 1e-6) {
        return (1 + (omega - velocity) * t) * std::exp(-omega * t);
    }
    if (ratio < 1) {
        const double damped = omega * std::sqrt(1 - ratio * ratio);
        return std::exp(-ratio * omega * t) *
               (std::cos(damped * t) + (ratio * omega - velocity) / damped * std::sin(damped * t));
    }
    const double root = std::sqrt(ratio * ratio - 1);
    const double slow = -omega * (ratio - root), fast = -omega * (ratio + root);
    const double a = (-velocity - fast) / (slow - fast);
    return a * std::exp(slow * t) + (1 - a) * std::exp(fast * t);
}

} // namespace

double springProgress(double dampingRatio, double initialVelocity, double duration, double fraction) {
    if (!(fraction > 0)) {
        return 0;
    }
    if (fraction >= 1 || !(duration > 0) || !std::isfinite(duration)) {
        return 1;
    }
    const double ratio = std::isfinite(dampingRatio) ? std::max(dampingRatio, lightestDamping) : 1.0;
    const double velocity = std::isfinite(initialVelocity) ? initialVelocity : 0.0;
    // The natural frequency that makes the slowest part decay by `settledDecay` over the duration.
    const double slowness = ratio <= 1 ? ratio : ratio - std::sqrt(ratio * ratio - 1);
    const double omega = settledDecay / (slowness * duration);
    const double travelled = 1 - remaining(ratio, omega, velocity, fraction * duration);
    // What is still left at the end is added in growing with the square of the time, so that
    // the end is exactly the target while the start keeps its place and its speed.
    const double leftAtEnd = remaining(ratio, omega, velocity, duration);
    return travelled + leftAtEnd * fraction * fraction;
}

} // namespace Platform
