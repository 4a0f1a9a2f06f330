/*
 * Replaces real time with a virtual clock that moves only when a test advances it. Due timers fire
 * one by one on the advancing thread, and on the main thread posted events, main-actor jobs and
 * animations are run after each. Construction and advancing are refused inside the runtime, and
 * one clock can be in use at a time.
 */
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/TestClock.h>

#include "TimerService.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <stdexcept>

namespace Platform::Testing {

using detail::TimerService;

// Qt's animations ask their driver how much time has passed; this one answers with the
// runtime's clock and ticks only when the test clock advances.
struct TestClock::AnimationDriver : QAnimationDriver {
    AnimationDriver() { install(); }
    ~AnimationDriver() override { uninstall(); }

    qint64 elapsed() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started).count();
    }

    void tick() {
        if (isRunning()) {
            advance();
        }
    }

protected:
    void start() override {
        // Elapsed time counts from here: started at 2 s on the clock, an animation asked at 3.5 s
        // gets 1500 ms.
        m_started = Clock::now();
        QAnimationDriver::start();
    }

private:
    Clock::time_point m_started = Clock::now();
};

namespace {

void runMainThreadWork() {
    // Bounded, so that a job that queues itself again cannot hang the test.
    for (int round = 0; round < 1000; ++round) {
        // Events go first in each round, so those posted by the previous round's jobs are
        // delivered before the loop can end on an empty drain.
        QCoreApplication::sendPostedEvents();
        if (!MainExecutor::shared().drain()) {
            return;
        }
    }
}

} // namespace

TestClock::TestClock() {
    if (detail::currentExecutorPointer() != nullptr) {
        throw std::logic_error("Platform::Testing::TestClock made inside the concurrency runtime");
    }
    if (!TimerService::shared().beginVirtualTime()) {
        throw std::logic_error("Platform::Testing::TestClock: another test clock is in use");
    }
    if (QCoreApplication::instance() != nullptr && MainExecutor::isMainThread()) {
        m_animations = std::make_unique<AnimationDriver>();
    }
}

TestClock::~TestClock() {
    m_animations.reset();
    TimerService::shared().endVirtualTime();
}

void TestClock::afterEachFiring() {
    if (!MainExecutor::isMainThread()) {
        return;
    }
    // Jobs run before the tick so that animations they start take part in it; the second pass runs
    // what the tick itself queued.
    runMainThreadWork();
    if (m_animations) {
        m_animations->tick();
        runMainThreadWork();
    }
}

void TestClock::advance(std::chrono::nanoseconds duration) {
    if (detail::currentExecutorPointer() != nullptr) {
        throw std::logic_error("Platform::Testing::TestClock::advance called inside the concurrency runtime");
    }
    // Work queued before the advance runs at the present time.
    afterEachFiring();
    const auto target = TimerService::deadlineAfter(duration);
    // Timers added along the way fire too if due by the target: advancing 10 ms with a repeating 4
    // ms timer just started fires it at 4 and 8, then stops at 10.
    TimerService::shared().advanceVirtualTime(target, [this] { afterEachFiring(); });
    afterEachFiring();
}

bool TestClock::advanceToNextDeadline() {
    const auto left = timeToNextDeadline();
    if (left) {
        advance(*left);
    }
    return left.has_value();
}

Clock::time_point TestClock::now() const { return Clock::now(); }

std::size_t TestClock::pendingTimers() const { return TimerService::shared().pendingCount(); }

std::optional<std::chrono::nanoseconds> TestClock::timeToNextDeadline() const {
    const auto next = TimerService::shared().nextDeadline();
    if (!next) {
        return std::nullopt;
    }
    // An overdue timer gives zero rather than a negative time, and advancing by zero still fires
    // it.
    return std::max(*next - Clock::now(), Clock::duration::zero());
}

} // namespace Platform::Testing
