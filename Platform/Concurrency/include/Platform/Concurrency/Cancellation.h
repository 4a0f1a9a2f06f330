#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/detail/TaskState.h>

#include <functional>
#include <optional>

namespace Platform {

/// True when the calling code runs in a task that has been cancelled (false outside tasks).
bool isCurrentTaskCancelled() noexcept;

/// Throws `Platform::CancellationError` when the current task has been cancelled.
void checkCancellation();

/// The current task's priority; nullopt outside tasks.
std::optional<TaskPriority> currentTaskPriority() noexcept;

/// Awaits `operation` with `handler` registered as a cancellation handler of the current
/// task. The handler runs at most once: on the thread that cancels the task, possibly
/// while `operation` runs, or at once, on the calling thread and before `operation`
/// starts, when the task is already cancelled. It must not block or throw, and must be
/// safe to run concurrently with `operation`. Once this returns, the handler is no longer
/// running anywhere. Gives `operation`'s value or rethrows its error; outside tasks it
/// simply awaits `operation`.
template <class T>
Async<T> withTaskCancellationHandler(Async<T> operation, std::function<void()> handler) {
    detail::TaskState* task = detail::currentTaskState();
    detail::CancellationNode node{std::move(handler)};
    if (task != nullptr && !task->addHandler(node)) {
        node.handler();
    }
    detail::HandlerRegistration registration(task, node);
    co_return co_await std::move(operation);
}

} // namespace Platform
