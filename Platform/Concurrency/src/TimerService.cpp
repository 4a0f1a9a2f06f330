/*
 * Holds pending timers ordered by deadline and fires them from its own thread, or from the caller
 * of advanceVirtualTime while time is virtual. A second map from id to deadline lets cancel find a
 * timer, so both maps must change together under m_mutex. m_firing keeps the two firing paths from
 * running callbacks at once, and is taken before m_mutex.
 */
#include "TimerService.h"

#include <algorithm>

namespace Platform {

Clock::time_point Clock::now() noexcept { return detail::TimerService::shared().now(); }

} // namespace Platform

namespace Platform::detail {

namespace {

Clock::rep steadyNow() noexcept {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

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

Clock::time_point TimerService::now() const noexcept {
    if (m_virtual.load(std::memory_order_acquire)) {
        return Clock::time_point(Clock::duration(m_virtualNow.load(std::memory_order_acquire)));
    }
    return Clock::time_point(Clock::duration(steadyNow() + m_realOffset.load(std::memory_order_acquire)));
}

Clock::time_point TimerService::deadlineAfter(Clock::duration duration) noexcept {
    const auto present = Clock::now();
    if (duration <= Clock::duration::zero()) {
        return present;
    }
    // Compared by subtraction because adding first could overflow. The result, the maximum time
    // point, stands for a timer that does not come due.
    if (duration >= Clock::time_point::max() - present) {
        return Clock::time_point::max();
    }
    return present + duration;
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
    // The timer thread sleeps until the earliest deadline, so only a new earliest one needs to
    // wake it. Ids grow, so timers with equal deadlines fire in the order they were scheduled.
    if (first) {
        m_changed.notify_all();
    }
    return id;
}

// False means the id is no longer pending; its callback may still be running, as a timer is
// removed before it is called.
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

bool TimerService::beginVirtualTime() {
    {
        std::lock_guard lock(m_mutex);
        if (m_virtual.load()) {
            return false;
        }
        // now() still reads real time here. The value is stored before the flag, so a thread that
        // sees virtual time also sees its starting point.
        m_virtualNow.store(now().time_since_epoch().count());
        m_virtual.store(true, std::memory_order_release);
    }
    m_changed.notify_all();
    return true;
}

void TimerService::endVirtualTime() {
    {
        std::lock_guard lock(m_mutex);
        const Clock::rep reached = m_virtualNow.load();
        const Clock::rep real = steadyNow() + m_realOffset.load();
        // Keeps the clock from jumping back: if virtual time reached 100 s while real time is at
        // 40 s, the offset grows by 60 s.
        if (reached > real) {
            m_realOffset.fetch_add(reached - real);
        }
        m_virtual.store(false, std::memory_order_release);
    }
    m_changed.notify_all();
}

// Callers hold m_firing, so a callback must not advance time itself. It runs without m_mutex and
// may schedule or cancel timers.
bool TimerService::fireFirstDueBy(Clock::time_point limit, bool setVirtualTime) {
    std::function<void()> callback;
    {
        std::lock_guard lock(m_mutex);
        if (m_timers.empty() || m_timers.begin()->first.first > limit) {
            return false;
        }
        auto timer = m_timers.begin();
        if (setVirtualTime) {
            const Clock::rep deadline = timer->first.first.time_since_epoch().count();
            // A timer already overdue must not turn the clock back.
            m_virtualNow.store(std::max(m_virtualNow.load(), deadline), std::memory_order_release);
        }
        callback = std::move(timer->second);
        // The id is read from the timer's own key, so this erase comes before the timer's.
        m_deadlines.erase(timer->first.second);
        m_timers.erase(timer);
    }
    callback();
    return true;
}

void TimerService::advanceVirtualTime(Clock::time_point target, const std::function<void()>& afterEach) {
    std::lock_guard firing(m_firing);
    while (fireFirstDueBy(target, true)) {
        afterEach();
    }
    // Covers the stretch after the last timer fired, up to the target.
    std::lock_guard lock(m_mutex);
    m_virtualNow.store(std::max(m_virtualNow.load(), target.time_since_epoch().count()), std::memory_order_release);
}

std::size_t TimerService::pendingCount() const {
    std::lock_guard lock(m_mutex);
    // Timers at the maximum time point do not count as pending, just as nextDeadline ignores them.
    return std::count_if(m_timers.begin(), m_timers.end(),
                         [](const auto& timer) { return timer.first.first != Clock::time_point::max(); });
}

std::optional<Clock::time_point> TimerService::nextDeadline() const {
    std::lock_guard lock(m_mutex);
    if (m_timers.empty() || m_timers.begin()->first.first == Clock::time_point::max()) {
        return std::nullopt;
    }
    return m_timers.begin()->first.first;
}

void TimerService::work() {
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            if (m_stopping) {
                return;
            }
            if (m_timers.empty()) {
                m_changed.wait(lock);
                continue;
            }
            const auto next = m_timers.begin()->first.first;
            const auto present = now();
            if (present < next) {
                // Virtual time moves only by advancing, which fires what it makes due.
                if (m_virtual.load() || next == Clock::time_point::max()) {
                    m_changed.wait(lock);
                } else {
                    m_changed.wait_for(lock, next - present);
                }
                continue;
            }
        }
        // m_mutex is released first to keep the lock order. The timer may be cancelled or fired
        // meanwhile, so fireFirstDueBy checks again and may fire nothing.
        std::lock_guard firing(m_firing);
        fireFirstDueBy(now(), false);
    }
}

} // namespace Platform::detail
