#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Platform;
using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;
struct SleepActor : GlobalActor<SleepActor> {};
} // namespace

TEST(Sleep, WakesAfterTheDuration) {
    const auto start = Clock::now();
    blockingWait(sleepFor(20ms));
    EXPECT_GE(Clock::now() - start, 20ms);
}

TEST(Sleep, CancellingTheSleeperWakesItWithTheCancellationError) {
    auto task = Task<void>::detached([] { return sleep(std::numeric_limits<double>::infinity()); });
    const auto start = Clock::now();
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancellationError);
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST(Sleep, AnAlreadyCancelledTaskThrowsAtOnce) {
    Gate gate;
    auto task = Task<void>::detached([gate]() -> Async<void> {
        co_await gate.wait();
        co_await sleepFor(0ns);
    });
    task.cancel();
    gate.open();
    EXPECT_THROW(blockingWait(task), CancellationError);
}

TEST(Sleep, SecondsOutsideTheRangeAreClampedAndNaNIsRefused) {
    blockingWait(sleep(-5.0));
    blockingWait(sleep(0.001));
    EXPECT_THROW(blockingWait(sleep(std::nan(""))), std::invalid_argument);
    auto endless = Task<void>::detached([] { return sleep(1e300); });
    blockingWait(sleepFor(5ms));
    EXPECT_FALSE(endless.isFinished());
    endless.cancel();
    EXPECT_THROW(blockingWait(endless), CancellationError);
}

// The sleepers are isolated to one actor, so the timer queues each back onto it in the order
// it fires them and none can overtake another on the pool. Each deadline is taken from the
// sleeper's own start, so a start delayed on a loaded machine does not change what is due.
TEST(Sleep, ManySleepersShareTheTimerAndWakeInDeadlineOrder) {
    struct Record {
        std::mutex mutex;
        std::vector<std::pair<Clock::time_point, int>> deadlines;
        std::vector<int> order;
    };
    auto record = std::make_shared<Record>();
    std::vector<Task<void>> tasks;
    for (int i = 5; i >= 1; --i) {
        tasks.push_back(Task<void>::on(SleepActor::shared(), [=]() -> Async<void> {
            const auto duration = std::chrono::milliseconds(i * 10);
            {
                std::lock_guard lock(record->mutex);
                record->deadlines.emplace_back(Clock::now() + duration, i);
            }
            co_await sleepFor(duration);
            std::lock_guard lock(record->mutex);
            record->order.push_back(i);
        }));
    }
    for (auto& task : tasks) {
        blockingWait(task);
    }
    std::sort(record->deadlines.begin(), record->deadlines.end());
    std::vector<int> expected;
    for (const auto& [deadline, i] : record->deadlines) {
        expected.push_back(i);
    }
    EXPECT_EQ(record->order, expected);
}
