/*
 * Suspends a coroutine until a timer fires or its task is cancelled. The timer callback and the
 * cancellation handler share one Sleeper, and the first to claim it queues the coroutine on the
 * executor it came from. Yielding uses the same resume path without a timer, so the coroutine goes
 * behind jobs already queued at its level.
 */
#include <Platform/Concurrency/Sleep.h>

#include "TimerService.h"

#include <Platform/Error.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace Platform {

namespace {

using detail::TimerService;

/// What the timer and a cancellation race for: whoever claims it resumes the sleeper.
struct Sleeper {
    std::coroutine_handle<> handle;
    detail::ResumePoint resumePoint;
    std::atomic<bool> claimed{false};
    std::atomic<std::uint64_t> timerId{0};
    bool cancelled = false; // written by the claimer before it resumes the sleeper

    bool claim() { return !claimed.exchange(true, std::memory_order_acq_rel); }
};

class SleepOperation {
public:
    explicit SleepOperation(std::chrono::nanoseconds duration) : m_duration(duration) {}

    bool await_ready() const noexcept {
        detail::TaskState* task = detail::currentTaskState();
        return task != nullptr && task->isCancelled();
    }

    bool await_suspend(std::coroutine_handle<> handle) {
        const auto deadline = TimerService::deadlineAfter(m_duration);
        auto sleeper = std::make_shared<Sleeper>();
        sleeper->handle = handle;
        sleeper->resumePoint = detail::ResumePoint::current();
        m_sleeper = sleeper;
        m_task = detail::currentTaskState();
        if (m_task != nullptr) {
            m_registration.handler = [sleeper] {
                if (sleeper->claim()) {
                    TimerService::shared().cancel(sleeper->timerId.load());
                    sleeper->cancelled = true;
                    sleeper->resumePoint.resume(sleeper->handle);
                }
            };
            // The task may have been cancelled since await_ready. The node was then never linked,
            // so m_task is cleared to skip its removal, and returning false continues straight
            // into await_resume, which throws.
            if (!m_task->addHandler(m_registration)) {
                m_task = nullptr;
                sleeper->cancelled = true;
                return false;
            }
        }
        // From here a cancellation may resume the sleeper on another thread, ending this
        // awaiter's life: only locals.
        const std::uint64_t id = TimerService::shared().schedule(deadline, [sleeper] {
            if (sleeper->claim()) {
                sleeper->resumePoint.resume(sleeper->handle);
            }
        });
        sleeper->timerId.store(id);
        // A cancellation that claimed the sleeper before the id was stored could not cancel this
        // timer, so it is dropped here.
        if (sleeper->claimed.load()) {
            TimerService::shared().cancel(id);
        }
        return true;
    }

    void await_resume() {
        // After a cancellation this waits until the handlers have returned, since the node holding
        // the handler dies with this awaiter.
        if (m_task != nullptr) {
            m_task->removeHandler(m_registration);
        }
        // Without a sleeper, await_ready found the task already cancelled and nothing was
        // suspended.
        if (!m_sleeper || m_sleeper->cancelled) {
            throw CancellationError();
        }
    }

private:
    std::chrono::nanoseconds m_duration;
    std::shared_ptr<Sleeper> m_sleeper;
    detail::TaskState* m_task = nullptr;
    detail::CancellationNode m_registration;
};

class YieldOperation {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { detail::ResumePoint::current().resume(handle); }
    void await_resume() const noexcept {}
};

} // namespace

Async<void> sleepFor(std::chrono::nanoseconds duration) { co_await SleepOperation(duration); }

Async<void> sleep(double seconds) {
    if (std::isnan(seconds)) {
        throw std::invalid_argument("Platform::sleep: the duration is not a number");
    }
    const double nanoseconds = seconds * 1e9;
    // Converting an out-of-range double to an integer is undefined, so long sleeps are capped
    // first: 1e10 seconds is 1e19 ns, above the limit of about 9.22e18. Negative durations become
    // zero below.
    if (nanoseconds >= static_cast<double>(std::chrono::nanoseconds::max().count())) {
        co_await SleepOperation(std::chrono::nanoseconds::max());
    } else {
        co_await SleepOperation(std::chrono::nanoseconds(static_cast<std::int64_t>(std::max(0.0, nanoseconds))));
    }
}

Async<void> yield() { co_await YieldOperation(); }

} // namespace Platform
