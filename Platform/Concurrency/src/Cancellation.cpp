/*
 * Reads the state of the calling thread's current task. Outside a task nothing counts as
 * cancelled, so checkCancellation returns normally and the priority is empty.
 */
#include <Platform/Concurrency/Cancellation.h>

#include <Platform/Error.h>

namespace Platform {

bool isCurrentTaskCancelled() noexcept {
    const detail::TaskState* task = detail::currentTaskState();
    return task != nullptr && task->isCancelled();
}

void checkCancellation() {
    if (isCurrentTaskCancelled()) {
        throw CancellationError();
    }
}

std::optional<TaskPriority> currentTaskPriority() noexcept {
    const detail::TaskState* task = detail::currentTaskState();
    if (task == nullptr) {
        return std::nullopt;
    }
    return task->priority();
}

} // namespace Platform
