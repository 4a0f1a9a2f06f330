#pragma once

#include <Utilities/TaskStorage.h>

#include <Platform/Concurrency/Async.h>

#include <functional>
#include <memory>
#include <mutex>

namespace Utilities {

/// Turns a completion that arrives from elsewhere (a delegate callback, a notification)
/// into an awaitable wait with a time-out: one party awaits `taskCompletion`, another calls
/// `complete()` when the awaited thing has happened or `cancel()` when it will not. Meant
/// for one wait; once completed or cancelled it stays so.
///
/// Always held in a `std::shared_ptr` (`make`); the time-out holds it weakly. Thread-safe:
/// `complete()` and `cancel()` may come from any thread, at any moment of a wait.
class DelegatedTask final : public std::enable_shared_from_this<DelegatedTask> {
    struct Passkey {};

public:
    explicit DelegatedTask(Passkey) {}
    /// Calls `cancel()`.
    ~DelegatedTask();

    static std::shared_ptr<DelegatedTask> make();

    /// Returns when `complete()` ends the wait, or at once when already completed or
    /// cancelled. Throws `Platform::CancellationError` when `cancel()` ends the wait or when
    /// `timeOut` seconds pass first (the object is then cancelled). Cancelling the waiting
    /// task does not end the wait. A second wait begun while one is waiting ends the first
    /// with `Platform::CancellationError` and takes its place.
    Platform::Async<void> taskCompletion(double timeOut);

    /// Ends the wait normally; marks the object completed. Any thread.
    void complete();
    /// Ends the wait with the cancellation error; marks the object cancelled. Any thread.
    void cancel();

    bool isCompleted() const;
    bool isCancelled() const;

private:
    void finish(bool completed);
    void startTimeOut(double timeOut);

    mutable std::mutex m_mutex;
    std::function<void(bool)> m_completion;
    bool m_completed = false;
    bool m_cancelled = false;
    const std::shared_ptr<TaskStorage<void>> m_timeOutTaskStorage = TaskStorage<void>::make();
};

} // namespace Utilities
