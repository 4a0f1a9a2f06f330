#pragma once

#include <Platform/Concurrency/Task.h>

#include <functional>

namespace Platform {

namespace detail {
/// Blocks the calling thread until `finished` has been called (it may be called from any
/// thread, before or during the wait). On the main thread, runs main-actor jobs and turns
/// the Qt event loop meanwhile. Throws std::logic_error inside the runtime's jobs.
void waitUntilFinished(const std::function<void(std::function<void()>)>& whenFinished);
} // namespace detail

/// The bridge from synchronous code (a host's `main`, a test body) to a task: waits for
/// its end and gives its value or rethrows its error. On the GUI thread it turns the Qt
/// event loop (and runs main-actor jobs) until done. Never call it inside a task or an
/// isolated function: it throws std::logic_error there rather than deadlock.
template <class T>
T blockingWait(const Task<T>& task) {
    detail::waitUntilFinished([&](std::function<void()> finished) { task.whenFinished(std::move(finished)); });
    return task.result();
}

/// Runs `operation` as a detached task on the pool and waits for it as above.
template <class T>
T blockingWait(Async<T> operation, TaskPriority priority = TaskPriority::medium) {
    auto task = Task<T>::detached([operation = std::make_shared<Async<T>>(std::move(operation))]() -> Async<T> {
        co_return co_await std::move(*operation);
    }, priority);
    return blockingWait(task);
}

} // namespace Platform
