/*
 * Checks when `sleep` (seconds as a double) and `sleepFor` (a chrono duration) wake, and how
 * cancellation and extreme values end them. Under a `TestClock`, time moves only through
 * `advance`, so deadlines can be tested to the millisecond. Before advancing, the tests wait until
 * the sleepers' timers are pending, since a sleep begun later would count from the later time.
 */
#include "TestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Platform;
using namespace std::chrono_literals;
using Platform::Testing::TestClock;

namespace {

struct SleepActor : GlobalActor<SleepActor> {};

struct Journal {
    std::mutex mutex;
    std::vector<int> entries;
    void add(int entry) {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<int> read() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

} // namespace

TEST(Sleep, WakesAfterTheDuration) {
    TestClock clock;
    auto sleeper = Task<void>::detached([] { return sleepFor(20ms); });
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    // One millisecond short of the 20, so the timer must still be pending.
    clock.advance(19ms);
    EXPECT_EQ(clock.pendingTimers(), 1u);
    EXPECT_FALSE(sleeper.isFinished());
    clock.advance(1ms);
    blockingWait(sleeper);
}

TEST(Sleep, CancellingTheSleeperWakesItWithTheCancellationError) {
    TestClock clock; // time stands still: only the cancellation can end the sleep
    auto task = Task<void>::detached([] { return sleep(3600.0); });
    // May land before the sleep begins or during it; both must end in the same error.
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancellationError);
}

TEST(Sleep, AnAlreadyCancelledTaskThrowsAtOnce) {
    Gate gate;
    auto task = Task<void>::detached([gate]() -> Async<void> {
        co_await gate.wait();
        // Even a sleep of no length must notice the cancellation rather than return normally.
        co_await sleepFor(0ns);
    });
    task.cancel();
    gate.open();
    EXPECT_THROW(blockingWait(task), CancellationError);
}

TEST(Sleep, SecondsOutsideTheRangeAreClampedAndNaNIsRefused) {
    TestClock clock;
    blockingWait(sleep(-5.0));
    EXPECT_THROW(blockingWait(sleep(std::nan(""))), std::invalid_argument);
    auto short_ = Task<void>::detached([] { return sleep(0.001); });
    auto endless = Task<void>::detached([] { return sleep(1e300); });
    // Only the 0.001 s sleep counts as pending; 1e300 s is beyond the clock's range and never
    // comes due.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    EXPECT_EQ(clock.timeToNextDeadline(), 1ms);
    clock.advance(std::chrono::hours(24 * 365 * 100));
    blockingWait(short_);
    EXPECT_FALSE(endless.isFinished());
    endless.cancel();
    EXPECT_THROW(blockingWait(endless), CancellationError);
}

// The sleepers share one actor, so they resume in the order the clock fires them.
TEST(Sleep, ManySleepersShareTheTimerAndWakeInDeadlineOrder) {
    TestClock clock;
    auto journal = std::make_shared<Journal>();
    std::vector<Task<void>> sleepers;
    // The starting order differs from the order of the deadlines, so a sorted journal cannot come
    // from the starts.
    for (int milliseconds : {50, 10, 40, 20, 30}) {
        sleepers.push_back(Task<void>::on(SleepActor::shared(), [journal, milliseconds]() -> Async<void> {
            co_await sleepFor(std::chrono::milliseconds(milliseconds));
            journal->add(milliseconds);
        }));
    }
    // Time stands still while all five register, so their deadlines count from the same moment.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 5; }));

    clock.advance(25ms);
    EXPECT_EQ(clock.pendingTimers(), 3u) << "the sleepers due later still sleep";
    // Firing a timer only queues the sleeper on its actor, so the entries may follow shortly after
    // `advance` returns.
    ASSERT_TRUE(eventually([&] { return journal->read().size() == 2; }));
    EXPECT_EQ(journal->read(), (std::vector<int>{10, 20}));
    // The next sleeper is due at 30 ms and 25 have passed.
    EXPECT_EQ(clock.timeToNextDeadline(), 5ms);

    clock.advance(1h);
    for (auto& sleeper : sleepers) {
        blockingWait(sleeper);
    }
    EXPECT_EQ(journal->read(), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

