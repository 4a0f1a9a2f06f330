#pragma once

#include <Platform/Concurrency/TaskPriority.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
class Executor;
}

namespace Platform::detail {

class TrackerState;

/// The tracker that a task started by the calling code joins: the current task's, else (outside
/// tasks) the innermost tracking scope of this thread; null when the task is not tracked.
std::shared_ptr<TrackerState> currentTracker() noexcept;
/// Counts a task of `tracker` that is starting.
void trackerTaskStarted(TrackerState& tracker) noexcept;
/// Counts a task of `tracker` as ended, once its frame has been destroyed: the last one
/// releases every waiter, on the calling thread.
void trackerTaskEnded(TrackerState& tracker) noexcept;

/// A cancellation handler registered with a task. Lives where the registering code
/// lives (usually a coroutine frame); the task only links it while it is registered.
struct CancellationNode {
    std::function<void()> handler;
    CancellationNode* previous = nullptr;
    CancellationNode* next = nullptr;
    bool linked = false;  // guarded by the task's mutex
    bool running = false; // guarded by the task's mutex
};

/// What every task has, whatever its result: the cancellation flag, the handlers to run
/// on cancellation and the priority. Always owned by a `std::shared_ptr`.
class TaskState : public std::enable_shared_from_this<TaskState> {
public:
    explicit TaskState(TaskPriority priority) : m_priority(priority), m_tracker(currentTracker()) {}
    virtual ~TaskState() = default;
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;

    TaskPriority priority() const noexcept { return m_priority; }
    bool isCancelled() const noexcept { return m_cancelled.load(std::memory_order_acquire); }
    /// The tracker the task belongs to (null when none), fixed when it was made.
    const std::shared_ptr<TrackerState>& tracker() const noexcept { return m_tracker; }

    /// Marks the task cancelled and runs every registered handler once, on the calling
    /// thread. Later calls do nothing.
    void cancel() noexcept;

    /// Registers `node`. Returns false, registering nothing, when the task is already
    /// cancelled: the caller then runs the handler itself.
    bool addHandler(CancellationNode& node) noexcept;

    /// Unregisters `node`; when its handler is running on another thread, waits for it to
    /// return, so that the handler never outlives what it captured by reference.
    void removeHandler(CancellationNode& node) noexcept;

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_handlerFinished;
    CancellationNode* m_first = nullptr;
    const TaskPriority m_priority;
    const std::shared_ptr<TrackerState> m_tracker;
};

/// The task whose code runs on this thread now (null outside tasks).
TaskState* currentTaskState() noexcept;
/// The executor whose job runs on this thread now (null outside jobs).
Executor* currentExecutorPointer() noexcept;
/// Leaves the current task for the rest of the running job (a task's end: what its body
/// destroys afterwards no longer runs in it, and the task may be gone).
void leaveCurrentTask() noexcept;

/// Makes `task` and `executor` current on this thread for the scope.
class CurrentScope {
public:
    CurrentScope(Executor* executor, TaskState* task) noexcept;
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Executor* m_previousExecutor;
    TaskState* m_previousTask;
};

/// Unregisters a cancellation node at the end of a scope.
class HandlerRegistration {
public:
    HandlerRegistration(TaskState* task, CancellationNode& node) noexcept : m_task(task), m_node(node) {}
    ~HandlerRegistration() {
        if (m_task) {
            m_task->removeHandler(m_node);
        }
    }
    HandlerRegistration(const HandlerRegistration&) = delete;
    HandlerRegistration& operator=(const HandlerRegistration&) = delete;

private:
    TaskState* m_task;
    CancellationNode& m_node;
};

} // namespace Platform::detail
