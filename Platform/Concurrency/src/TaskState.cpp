/*
 * Keeps each thread's current task and executor, and runs a task's cancellation handlers.
 * CurrentScope saves the previous pair and restores it, so scopes can nest on one thread. Handlers
 * sit in a linked list of nodes owned by their registrants. The first cancel detaches the whole
 * list and calls it, while removal waits for handlers already taken.
 */
#include <Platform/Concurrency/detail/TaskState.h>

#include <vector>

namespace Platform::detail {

namespace {
thread_local TaskState* t_currentTask = nullptr;
thread_local Executor* t_currentExecutor = nullptr;
} // namespace

TaskState* currentTaskState() noexcept { return t_currentTask; }
Executor* currentExecutorPointer() noexcept { return t_currentExecutor; }
void leaveCurrentTask() noexcept { t_currentTask = nullptr; }

CurrentScope::CurrentScope(Executor* executor, TaskState* task) noexcept
    : m_previousExecutor(t_currentExecutor), m_previousTask(t_currentTask) {
    t_currentExecutor = executor;
    t_currentTask = task;
}

CurrentScope::~CurrentScope() {
    t_currentExecutor = m_previousExecutor;
    t_currentTask = m_previousTask;
}

void TaskState::cancel() noexcept {
    if (m_cancelled.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    // Handlers run outside the lock (they may cancel other tasks or register handlers);
    // `running` keeps their owners from unregistering them until they have returned.
    std::vector<CancellationNode*> handlers;
    {
        std::lock_guard lock(m_mutex);
        for (CancellationNode* node = m_first; node != nullptr; node = node->next) {
            node->linked = false;
            node->running = true;
            handlers.push_back(node);
        }
        m_first = nullptr;
    }
    for (CancellationNode* node : handlers) {
        node->handler();
    }
    {
        std::lock_guard lock(m_mutex);
        for (CancellationNode* node : handlers) {
            node->running = false;
        }
    }
    m_handlerFinished.notify_all();
}

bool TaskState::addHandler(CancellationNode& node) noexcept {
    std::lock_guard lock(m_mutex);
    // Checked under the lock: cancel sets the flag before it takes the lock, so a node is either
    // linked in time to be called or refused here. A refused caller must handle the cancellation
    // itself.
    if (m_cancelled.load(std::memory_order_acquire)) {
        return false;
    }
    node.previous = nullptr;
    node.next = m_first;
    if (m_first != nullptr) {
        m_first->previous = &node;
    }
    m_first = &node;
    node.linked = true;
    return true;
}

void TaskState::removeHandler(CancellationNode& node) noexcept {
    std::unique_lock lock(m_mutex);
    if (node.linked) {
        if (node.previous != nullptr) {
            node.previous->next = node.next;
        } else {
            m_first = node.next;
        }
        if (node.next != nullptr) {
            node.next->previous = node.previous;
        }
        node.linked = false;
        return;
    }
    // An unlinked node may be in the hands of cancel, which clears `running` only after its whole
    // batch has returned. A handler must therefore not remove a node of that batch on the
    // cancelling thread.
    m_handlerFinished.wait(lock, [&] { return !node.running; });
}

} // namespace Platform::detail
