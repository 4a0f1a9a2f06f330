#pragma once

#include <Platform/Concurrency/Async.h>

#include <chrono>

namespace Platform {

/// Suspends the calling coroutine for `duration` without holding a thread (one timer
/// thread serves every sleeper), then resumes it on its own executor. Throws
/// `Platform::CancellationError` at once when the current task is already cancelled, and
/// as soon as it is cancelled while sleeping. A negative duration sleeps 0;
/// `std::chrono::nanoseconds::max()` sleeps until cancelled.
Async<void> sleepFor(std::chrono::nanoseconds duration);

/// `sleepFor` in seconds. A negative duration sleeps 0; +infinity, or a duration beyond
/// the nanosecond range, sleeps until cancelled; NaN throws std::invalid_argument.
Async<void> sleep(double seconds);

/// Queues the calling coroutine again on its own executor, letting other jobs run first.
Async<void> yield();

} // namespace Platform
