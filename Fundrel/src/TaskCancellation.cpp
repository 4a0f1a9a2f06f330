/*
 * Turns a number of seconds into a nanosecond duration clamped between zero and the largest one,
 * and waits that long through the platform's asynchronous sleep.
 */
#include <Fundrel/TaskCancellation.h>

#include <Platform/Concurrency/Sleep.h>

namespace Fundrel {

std::chrono::nanoseconds sleepDuration(double seconds) noexcept {
    const double nanoseconds = seconds * 1e9;
    if (!(nanoseconds >= 1.0)) { // negative, below one nanosecond, or NaN
        return std::chrono::nanoseconds::zero();
    }
    // As a double, max() rounds up to 2^63, which the cast below could not convert, so equality is
    // clamped too.
    if (nanoseconds >= static_cast<double>(std::chrono::nanoseconds::max().count())) {
        return std::chrono::nanoseconds::max();
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

Platform::Async<void> sleep(double seconds) { return Platform::sleepFor(sleepDuration(seconds)); }

} // namespace Fundrel
