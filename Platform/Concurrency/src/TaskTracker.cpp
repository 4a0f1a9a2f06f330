#include <Platform/Concurrency/TaskTracker.h>

#include <Platform/Concurrency/BlockingWait.h>

#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

namespace detail {

class TrackerState {
public:
    void started() noexcept {
        std::lock_guard lock(m_mutex);
        ++m_live;
    }

    void ended() noexcept {
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(m_mutex);
            if (--m_live == 0) {
                waiters.swap(m_waiters);
            }
        }
        for (auto& waiter : waiters) {
            waiter();
        }
    }

    std::size_t live() const {
        std::lock_guard lock(m_mutex);
        return m_live;
    }

    /// Calls `waiter` once no tracked task lives: at once, or on the thread that ends the last.
    void whenIdle(std::function<void()> waiter) {
        {
            std::lock_guard lock(m_mutex);
            if (m_live != 0) {
                m_waiters.push_back(std::move(waiter));
                return;
            }
        }
        waiter();
    }

private:
    mutable std::mutex m_mutex;
    std::size_t m_live = 0;
    std::vector<std::function<void()>> m_waiters;
};

namespace {
thread_local std::shared_ptr<TrackerState> t_scopeTracker;
} // namespace

std::shared_ptr<TrackerState> currentTracker() noexcept {
    // A job runs in its own task even while a scope lives on its thread (the main actor's
    // jobs run inside a wait): its tasks belong where it does.
    if (TaskState* task = currentTaskState()) {
        return task->tracker();
    }
    return t_scopeTracker;
}

void trackerTaskStarted(TrackerState& tracker) noexcept { tracker.started(); }

void trackerTaskEnded(TrackerState& tracker) noexcept { tracker.ended(); }

} // namespace detail

TaskTracker::TaskTracker() : m_state(std::make_shared<detail::TrackerState>()) {}

TaskTracker::Scope::Scope(std::shared_ptr<detail::TrackerState> state)
    : m_previous(std::exchange(detail::t_scopeTracker, std::move(state))) {}

TaskTracker::Scope::~Scope() { detail::t_scopeTracker = std::move(m_previous); }

TaskTracker::Scope TaskTracker::track() const { return Scope(m_state); }

std::size_t TaskTracker::liveTaskCount() const { return m_state->live(); }

void TaskTracker::wait() const {
    detail::waitUntilFinished([state = m_state](std::function<void()> finished) { state->whenIdle(std::move(finished)); });
}

} // namespace Platform
