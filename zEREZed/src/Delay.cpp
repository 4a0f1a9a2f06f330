/*
 * Runs a closure once after a delay in seconds, using a millisecond timer.
 */
#include <zEREZed/Delay.h>

#include <Platform/Concurrency/Timer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zEREZed {

void delay(double seconds, std::function<void()> closure) {
    const std::chrono::nanoseconds wait(std::llround(seconds * 1e9));
    // Rounding up makes 0.0001 s wait 1 ms, not 0; negative delays become 0.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(std::max(wait, {}));
    Platform::Timer::singleShot(milliseconds, std::move(closure));
}

} // namespace zEREZed
