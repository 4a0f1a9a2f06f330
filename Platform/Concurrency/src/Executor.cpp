/*
 * Carries the current executor and task across coroutine suspensions. A job makes both current
 * while it runs, and a resume point captures them so that the coroutine is later queued back where
 * it was.
 */
#include <Platform/Concurrency/Executor.h>
#include <Platform/Concurrency/ThreadPool.h>

namespace Platform {

namespace detail {

void Job::run(Executor& executor) noexcept {
    CurrentScope scope(&executor, task);
    if (handle) {
        handle.resume();
    } else if (callback) {
        callback();
    }
}

ResumePoint ResumePoint::current() { return ResumePoint{currentExecutor(), currentTaskState()}; }

void ResumePoint::resume(std::coroutine_handle<> handle) const {
    // The priority is read at resumption, not at capture.
    executor->enqueue(Job{handle, {}, task, task != nullptr ? task->priority() : TaskPriority::medium});
}

} // namespace detail

void Executor::EnterOperation::await_suspend(std::coroutine_handle<> handle) const {
    detail::TaskState* task = detail::currentTaskState();
    m_executor.enqueue(
        detail::Job{handle, {}, task, task != nullptr ? task->priority() : TaskPriority::medium});
}

std::shared_ptr<Executor> currentExecutor() {
    Executor* executor = detail::currentExecutorPointer();
    if (executor == nullptr) {
        // A thread outside the runtime has no executor, so its work resumes on the shared pool.
        return ThreadPool::shared().shared_from_this();
    }
    return executor->shared_from_this();
}

} // namespace Platform
