#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Platform::detail {

/// The one thread that serves every sleeper: callbacks ordered by deadline, each called on
/// the timer thread when its deadline passes. Callbacks must only queue work.
class TimerService {
public:
    using Clock = std::chrono::steady_clock;

    static TimerService& shared();

    /// Schedules `callback` for `deadline`; returns an id for `cancel`. Never 0.
    std::uint64_t schedule(Clock::time_point deadline, std::function<void()> callback);
    /// Drops a scheduled callback; false when it has run or is unknown.
    bool cancel(std::uint64_t id);

    TimerService();
    ~TimerService();

private:
    void work();

    using Key = std::pair<Clock::time_point, std::uint64_t>;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Key, std::function<void()>> m_timers;
    std::unordered_map<std::uint64_t, Clock::time_point> m_deadlines;
    std::uint64_t m_nextId = 1;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Platform::detail
