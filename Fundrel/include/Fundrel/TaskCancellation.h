#pragma once

#include <Platform/Concurrency/Task.h>

#include <chrono>
#include <functional>

namespace Fundrel {

/// Awaits `task`'s value inside a cancellation handler of the awaiting task: cancelling the
/// waiter first cancels `task`, then calls `onCancel` when given (once, on the cancelling
/// thread; at once, before the wait, when the waiter is already cancelled). The wait still
/// lasts until `task` ends; gives its value or rethrows its error unchanged (usually
/// `Platform::CancellationError` when it stopped because it was cancelled).
/// `onCancel` must be thread-safe and must not block.
template <class T>
Platform::Async<T> cancellableValue(const Platform::Task<T>& task, std::function<void()> onCancel = {}) {
    return task.cancellableValue(std::move(onCancel));
}

/// The nanoseconds slept for `seconds`: seconds × 1,000,000,000 truncated toward zero.
/// Negative and NaN give 0; beyond the nanosecond range (and +infinity), "until cancelled"
/// (`std::chrono::nanoseconds::max()`; the unsigned range ends at about 584 years anyway).
std::chrono::nanoseconds sleepDuration(double seconds) noexcept;

/// Sleeps `sleepDuration(seconds)` in the current task; resumes on the caller's executor.
/// Throws only `Platform::CancellationError`, when the task is or becomes cancelled.
Platform::Async<void> sleep(double seconds);

} // namespace Fundrel
