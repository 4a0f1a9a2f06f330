#pragma once

#include <chrono>

namespace Platform {

/// The one clock of the process's asynchronous code: `sleep`, the runtime's timer thread,
/// `Timer` (main-actor timers) and anything else that waits or measures a duration read it.
///
/// It is steady: it never goes back. In production it follows the system's monotonic clock;
/// while a `Platform::Testing::TestClock` lives it stands still and moves only when the test
/// advances it, so that waits, time-outs, debounces and animations are tested without
/// depending on how long anything takes. Any thread.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock, duration>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;

    /// `now()` in seconds since the clock's origin, for code that measures in seconds.
    static double seconds() noexcept { return std::chrono::duration<double>(now().time_since_epoch()).count(); }
};

} // namespace Platform
