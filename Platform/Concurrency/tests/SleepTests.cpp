#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Platform;
using namespace std::chrono_literals;

namespace {
using Clock = std::chrono::steady_clock;
}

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

TEST(Sleep, ManySleepersShareTheTimerAndWakeInDeadlineOrder) {
    auto order = std::make_shared<std::vector<int>>();
    auto mutex = std::make_shared<std::mutex>();
    std::vector<Task<void>> tasks;
    for (int i = 5; i >= 1; --i) {
        tasks.push_back(Task<void>::detached([=]() -> Async<void> {
            co_await sleepFor(std::chrono::milliseconds(i * 10));
            std::lock_guard lock(*mutex);
            order->push_back(i);
        }));
    }
    for (auto& task : tasks) {
        blockingWait(task);
    }
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 3, 4, 5}));
}
