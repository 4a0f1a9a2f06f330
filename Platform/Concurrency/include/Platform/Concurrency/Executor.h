#pragma once

#include <Platform/Concurrency/TaskPriority.h>
#include <Platform/Concurrency/detail/TaskState.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace Platform {

class Executor;

namespace detail {

/// One unit of work for an executor: a coroutine to resume, or a plain callback.
/// `task` is the task the coroutine belongs to; the suspended coroutine's task keeps it
/// alive until the job has run.
struct Job {
    std::coroutine_handle<> handle;
    std::function<void()> callback;
    TaskState* task = nullptr;
    TaskPriority priority = TaskPriority::medium;

    /// Runs the job on the calling thread with `executor` and `task` current.
    void run(Executor& executor) noexcept;
};

} // namespace detail

/// Where jobs run: the cooperative pool, a serial executor (an actor) or the main actor.
///
/// Executors are always owned by `std::shared_ptr` (made with `std::make_shared`), so that
/// a coroutine suspended on one keeps it alive until it has resumed there.
class Executor : public std::enable_shared_from_this<Executor> {
public:
    virtual ~Executor() = default;

    /// Queues a job. Thread-safe, never blocks for long, never runs the job inline.
    virtual void enqueue(detail::Job job) = 0;

    /// True when the calling code runs as a job of this executor.
    bool isCurrent() const noexcept { return detail::currentExecutorPointer() == this; }

    /// Awaitable that moves the awaiting coroutine onto this executor (no hop when it is
    /// already there). From then on the coroutine is isolated to this executor: it resumes
    /// here after every later `co_await`, until it enters another executor.
    class EnterOperation {
    public:
        explicit EnterOperation(Executor& executor) noexcept : m_executor(executor) {}
        bool await_ready() const noexcept { return m_executor.isCurrent(); }
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}

    private:
        Executor& m_executor;
    };

    [[nodiscard]] EnterOperation enter() noexcept { return EnterOperation(*this); }

protected:
    Executor() = default;
};

/// The executor of the calling code; the cooperative pool outside any executor's job.
std::shared_ptr<Executor> currentExecutor();

namespace detail {

/// Where a suspended coroutine continues: the executor it is isolated to and its task.
/// Captured on suspension, used by whoever resumes it, from any thread.
struct ResumePoint {
    std::shared_ptr<Executor> executor;
    TaskState* task = nullptr;

    /// The calling code's executor (the pool outside jobs) and task.
    static ResumePoint current();

    /// Queues `handle` to continue on the captured executor in the captured task.
    void resume(std::coroutine_handle<> handle) const;
};

} // namespace detail
} // namespace Platform
