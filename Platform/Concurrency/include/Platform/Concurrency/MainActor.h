#pragma once

#include <Platform/Concurrency/Executor.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Platform {

/// The main actor's executor: jobs run on the GUI thread (the process's initial thread,
/// where the `QCoreApplication` lives), inside its Qt event loop.
///
/// Jobs wait in a queue of our own, guarded by a `std::mutex`; Qt is only asked to wake up
/// and drain it (jobs are never posted through Qt's own event queue, which
/// ThreadSanitizer cannot see through). Without a `QCoreApplication`, jobs run when the
/// main thread waits in `blockingWait`.
class MainExecutor final : public Executor {
public:
    static MainExecutor& shared();

    MainExecutor() = default;
    void enqueue(detail::Job job) override;

    /// True on the main (GUI) thread.
    static bool isMainThread() noexcept;

    /// Runs the jobs queued now (not those they queue) when called on the main thread;
    /// elsewhere does nothing. Returns whether any ran.
    bool drain();

    /// Main thread only: waits until a job is queued or `wakeUp()` is called. For
    /// `blockingWait` without a Qt application.
    void waitForJobs();

    /// Wakes a main thread waiting in `waitForJobs()` or in the Qt event loop.
    void wakeUp();

private:
    /// Called with `m_mutex` held.
    void askQtToDrain();

    std::mutex m_mutex;
    std::condition_variable m_jobsQueued;
    std::deque<detail::Job> m_jobs;
    bool m_wakePosted = false;
    bool m_wokenUp = false;
};

/// The main actor: `co_await Platform::MainActor::shared().enter()` moves a coroutine onto
/// the GUI thread; `Task<T>::on(MainActor::shared(), ...)` starts a task there.
struct MainActor {
    static MainExecutor& shared() { return MainExecutor::shared(); }
};

} // namespace Platform
