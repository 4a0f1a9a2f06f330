#include <Utilities/Debouncer.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Error.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <thread>

using Platform::Async;
using Platform::Clock;
using Platform::Testing::eventually;
using Platform::Testing::TestClock;
using Utilities::Debouncer;
using namespace std::chrono_literals;

namespace {

constexpr double kDelay = 0.05;

/// What the operations did, from any thread.
struct Runs {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<Clock::time_point> times;
    std::vector<bool> cancelledAtEnd;

    std::vector<int> read() {
        std::lock_guard lock(mutex);
        return ran;
    }
};

/// An operation recording its run, then whether its task was cancelled when it ended;
/// `untilCancelled` makes it sleep until its task is cancelled first.
Debouncer::Operation recording(std::shared_ptr<Runs> runs, int id, bool untilCancelled = false) {
    return [runs, id, untilCancelled]() -> Async<void> {
        {
            std::lock_guard lock(runs->mutex);
            runs->ran.push_back(id);
            runs->times.push_back(Clock::now());
        }
        if (untilCancelled) {
            try {
                co_await Platform::sleep(std::numeric_limits<double>::infinity());
            } catch (const Platform::CancellationError&) {
            }
        }
        std::lock_guard lock(runs->mutex);
        runs->cancelledAtEnd.push_back(Platform::isCurrentTaskCancelled());
    };
}

} // namespace

TEST(Debouncer, OnlyTheLastCallOfABurstRunsAfterTheFullDelay) {
    TestClock clock;
    auto debouncer = Debouncer::make(kDelay);
    auto runs = std::make_shared<Runs>();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    debouncer->debounce(recording(runs, 1));
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(10ms);
    const auto secondCall = Clock::now();
    debouncer->debounce(recording(runs, 2));
    // The first wait is cancelled; the second counts the full delay from its call.
    ASSERT_TRUE(eventually([&] { return clock.timeToNextDeadline() == 50ms && clock.pendingTimers() == 1; }));
    clock.advance(49ms);
    EXPECT_TRUE(runs->read().empty());
    clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return !runs->read().empty(); }));
    clock.advance(1h);
    EXPECT_EQ(runs->read(), std::vector<int>{2});
    EXPECT_EQ(runs->times[0] - secondCall, 50ms);
    EXPECT_GE(Platform::blockingWait(debouncer->previousRun()), before);
}

TEST(Debouncer, ACallWhileAnOperationRunsCancelsItsTaskButDoesNotStopIt) {
    TestClock clock;
    auto debouncer = Debouncer::make(kDelay);
    auto runs = std::make_shared<Runs>();
    debouncer->debounce(recording(runs, 1, true));
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(50ms);
    ASSERT_TRUE(eventually([&] { return runs->read().size() == 1; }));
    const auto secondCall = Clock::now();
    debouncer->debounce(recording(runs, 2));
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(50ms);
    ASSERT_TRUE(eventually([&] { return runs->read().size() == 2; }));
    EXPECT_EQ(runs->times[1] - secondCall, 50ms);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(runs->mutex);
        return runs->cancelledAtEnd.size() == 2;
    }));
    EXPECT_EQ(runs->cancelledAtEnd, (std::vector<bool>{true, false}));
}

TEST(Debouncer, AnOperationCancelledWhileWaitingNeverRunsAndLeavesThePreviousRun) {
    TestClock clock;
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    auto runs = std::make_shared<Runs>();
    {
        auto debouncer = Debouncer::make(kDelay);
        debouncer->debounce(recording(runs, 1));
        debouncer->debounce(recording(runs, 2)); // cancels the first while it waits
        EXPECT_EQ(Platform::blockingWait(debouncer->previousRun()), distantPast);
        // Destroying the debouncer cancels the second too.
    }
    // No wait is left to run anything, however far time goes.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 0; }));
    clock.advance(1h);
    EXPECT_TRUE(runs->read().empty());
}

// debounce() returns before its effect; calls from one caller still take effect in order,
// so the last call of a burst is the one that runs.
TEST(Debouncer, ARapidBurstFromOneCallerRunsItsLastOperation) {
    TestClock clock;
    auto debouncer = Debouncer::make(0.01);
    auto runs = std::make_shared<Runs>();
    for (int i = 0; i < 200; ++i) {
        debouncer->debounce(Platform::TaskPriority::high, recording(runs, i));
    }
    // The first visit to the debouncer's actor comes after the 200 calls, the second after
    // the waits they started: from then on the pending waits only fall, as the earlier ones
    // are cancelled, down to the last call's.
    Platform::blockingWait(debouncer->previousRun());
    Platform::blockingWait(debouncer->previousRun());
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(10ms);
    ASSERT_TRUE(eventually([&] { return !runs->read().empty(); }));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(runs->read(), std::vector<int>{199});
}
