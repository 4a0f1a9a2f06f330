#pragma once

#include <Platform/Concurrency/Clock.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace Platform::detail {

/// The one thread that serves every sleeper and timer: callbacks ordered by deadline on
/// `Platform::Clock`, each called on the timer thread when its deadline passes. Callbacks
/// must only queue work (or schedule again).
///
/// The clock is real time (the steady clock plus an offset that keeps it from going back)
/// or virtual time that only `advanceVirtualTime` moves. In virtual time the timer thread
/// only fires what is already due; advancing fires the rest, each at its own deadline.
class TimerService {
public:
    using Clock = Platform::Clock;

    static TimerService& shared();

    Clock::time_point now() const noexcept;
    /// `now()` plus `duration`: a negative duration gives now, one beyond the clock's range
    /// gives `time_point::max()` (never due).
    static Clock::time_point deadlineAfter(Clock::duration duration) noexcept;

    /// Schedules `callback` for `deadline`; returns an id for `cancel`. Never 0.
    std::uint64_t schedule(Clock::time_point deadline, std::function<void()> callback);
    /// Drops a scheduled callback; false when it has run or is unknown.
    bool cancel(std::uint64_t id);

    /// Freezes the clock at its present time; false when virtual time is already in use.
    bool beginVirtualTime();
    /// Real time resumes from the virtual time reached (never going back).
    void endVirtualTime();
    /// Moves virtual time to `target`, firing every callback due by then in deadline order
    /// (those scheduled meanwhile included), with the clock set to each one's deadline while
    /// it runs. `afterEach` runs after every callback, on the calling thread.
    void advanceVirtualTime(Clock::time_point target, const std::function<void()>& afterEach);
    /// How many callbacks wait for a finite deadline, and the earliest of those deadlines.
    std::size_t pendingCount() const;
    std::optional<Clock::time_point> nextDeadline() const;

    TimerService();
    ~TimerService();

private:
    void work();
    /// Pops and runs the first callback when it is due by `limit`. Called with `m_firing`
    /// held, so that callbacks run one at a time, in deadline order, whoever fires them.
    bool fireFirstDueBy(Clock::time_point limit, bool setVirtualTime);

    using Key = std::pair<Clock::time_point, std::uint64_t>;
    std::mutex m_firing; // taken before m_mutex, never after
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Key, std::function<void()>> m_timers;
    std::unordered_map<std::uint64_t, Clock::time_point> m_deadlines;
    std::uint64_t m_nextId = 1;
    bool m_stopping = false;
    std::atomic<bool> m_virtual{false};
    std::atomic<Clock::rep> m_virtualNow{0};
    std::atomic<Clock::rep> m_realOffset{0};
    std::thread m_thread;
};

} // namespace Platform::detail
