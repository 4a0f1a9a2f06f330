#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Timer.h>

#include "TimerService.h"

#include <algorithm>
#include <mutex>

namespace Platform {

using detail::TimerService;
using namespace std::chrono_literals;

// One state per start, so that a restart never lets a tick of the previous run through.
struct Timer::State {
    std::mutex mutex;
    std::function<void()> callback;
    Clock::duration interval{};
    Mode mode = Mode::once;
    bool stopped = false;        // guarded by mutex
    std::uint64_t timerId = 0;   // guarded by mutex
};

namespace {

void scheduleTick(const std::shared_ptr<Timer::State>& state, Clock::time_point deadline);

// On the timer thread: schedules the next tick (from the due time, not from now, so that
// ticks keep to their schedule) and queues this one for the main actor.
void tick(const std::weak_ptr<Timer::State>& weakState, Clock::time_point deadline) {
    std::shared_ptr<Timer::State> state = weakState.lock();
    if (!state) {
        return;
    }
    {
        std::lock_guard lock(state->mutex);
        if (state->stopped) {
            return;
        }
        if (state->mode == Timer::Mode::repeating) {
            const Clock::duration left = Clock::time_point::max() - deadline;
            scheduleTick(state, state->interval >= left ? Clock::time_point::max()
                                                        : std::max(deadline + state->interval, Clock::now()));
        }
    }
    MainExecutor::shared().enqueue(detail::Job{{}, [state] {
        {
            std::lock_guard lock(state->mutex);
            if (state->stopped) {
                return;
            }
            if (state->mode == Timer::Mode::once) {
                state->stopped = true;
            }
        }
        state->callback();
    }});
}

// Called with state->mutex held.
void scheduleTick(const std::shared_ptr<Timer::State>& state, Clock::time_point deadline) {
    std::weak_ptr<Timer::State> weakState = state;
    state->timerId = TimerService::shared().schedule(deadline, [weakState, deadline] { tick(weakState, deadline); });
}

} // namespace

void Timer::start(std::chrono::nanoseconds interval, std::function<void()> callback, Mode mode) {
    stop();
    auto state = std::make_shared<State>();
    state->callback = std::move(callback);
    state->mode = mode;
    state->interval = std::max(interval, mode == Mode::repeating ? Clock::duration(1ms) : Clock::duration(0));
    std::lock_guard lock(state->mutex);
    scheduleTick(state, TimerService::deadlineAfter(state->interval));
    m_state = std::move(state);
}

void Timer::stop() {
    if (!m_state) {
        return;
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopped = true;
        TimerService::shared().cancel(m_state->timerId);
    }
    m_state.reset();
}

bool Timer::isActive() const {
    if (!m_state) {
        return false;
    }
    std::lock_guard lock(m_state->mutex);
    return !m_state->stopped;
}

void Timer::singleShot(std::chrono::nanoseconds delay, std::function<void()> callback) {
    TimerService::shared().schedule(TimerService::deadlineAfter(delay),
                                    [callback = std::move(callback)] {
                                        MainExecutor::shared().enqueue(detail::Job{{}, callback});
                                    });
}

} // namespace Platform
