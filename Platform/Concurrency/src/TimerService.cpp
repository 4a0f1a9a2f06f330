#include "TimerService.h"

namespace Platform::detail {

TimerService& TimerService::shared() {
    // Kept for the life of the process, like the pool.
    static TimerService* service = new TimerService();
    return *service;
}

TimerService::TimerService() : m_thread([this] { work(); }) {}

TimerService::~TimerService() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::uint64_t TimerService::schedule(Clock::time_point deadline, std::function<void()> callback) {
    std::uint64_t id = 0;
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        auto position = m_timers.emplace(Key{deadline, id}, std::move(callback)).first;
        m_deadlines.emplace(id, deadline);
        first = position == m_timers.begin();
    }
    if (first) {
        m_changed.notify_all();
    }
    return id;
}

bool TimerService::cancel(std::uint64_t id) {
    std::function<void()> dropped; // destroyed outside the lock
    std::lock_guard lock(m_mutex);
    auto deadline = m_deadlines.find(id);
    if (deadline == m_deadlines.end()) {
        return false;
    }
    auto timer = m_timers.find(Key{deadline->second, id});
    dropped = std::move(timer->second);
    m_timers.erase(timer);
    m_deadlines.erase(deadline);
    return true;
}

void TimerService::work() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_timers.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto next = m_timers.begin()->first.first;
        if (Clock::now() < next) {
            if (next == Clock::time_point::max()) {
                m_changed.wait(lock);
            } else {
                m_changed.wait_until(lock, next);
            }
            continue;
        }
        auto timer = m_timers.begin();
        std::function<void()> callback = std::move(timer->second);
        m_deadlines.erase(timer->first.second);
        m_timers.erase(timer);
        lock.unlock();
        callback();
        callback = nullptr;
        lock.lock();
    }
}

} // namespace Platform::detail
