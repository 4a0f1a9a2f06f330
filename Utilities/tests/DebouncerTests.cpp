#include <Utilities/Debouncer.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Error.h>
#include <Platform/Concurrency/Testing.h>

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <thread>

using Platform::Async;
using Platform::Testing::eventually;
using Utilities::Debouncer;
using Clock = std::chrono::steady_clock;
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
    auto debouncer = Debouncer::make(kDelay);
    auto runs = std::make_shared<Runs>();
    debouncer->debounce(recording(runs, 1));
    std::this_thread::sleep_for(10ms);
    const auto secondCall = Clock::now();
    debouncer->debounce(recording(runs, 2));
    ASSERT_TRUE(eventually([&] { return !runs->read().empty(); }));
    std::this_thread::sleep_for(2 * std::chrono::duration<double>(kDelay));
    EXPECT_EQ(runs->read(), std::vector<int>{2});
    EXPECT_GE(runs->times[0] - secondCall, std::chrono::duration<double>(kDelay));
    EXPECT_GE(Platform::blockingWait(debouncer->previousRun()), QDateTime::currentDateTimeUtc().addSecs(-5));
}

TEST(Debouncer, ACallWhileAnOperationRunsCancelsItsTaskButDoesNotStopIt) {
    auto debouncer = Debouncer::make(kDelay);
    auto runs = std::make_shared<Runs>();
    debouncer->debounce(recording(runs, 1, true));
    ASSERT_TRUE(eventually([&] { return runs->read().size() == 1; }));
    const auto secondCall = Clock::now();
    debouncer->debounce(recording(runs, 2));
    ASSERT_TRUE(eventually([&] { return runs->read().size() == 2; }));
    EXPECT_GE(runs->times[1] - secondCall, std::chrono::duration<double>(kDelay));
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(runs->mutex);
        return runs->cancelledAtEnd.size() == 2;
    }));
    EXPECT_EQ(runs->cancelledAtEnd, (std::vector<bool>{true, false}));
}

TEST(Debouncer, AnOperationCancelledWhileWaitingNeverRunsAndLeavesThePreviousRun) {
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    auto runs = std::make_shared<Runs>();
    {
        auto debouncer = Debouncer::make(kDelay);
        debouncer->debounce(recording(runs, 1));
        debouncer->debounce(recording(runs, 2)); // cancels the first while it waits
        EXPECT_EQ(Platform::blockingWait(debouncer->previousRun()), distantPast);
        // Destroying the debouncer cancels the second too.
    }
    std::this_thread::sleep_for(2 * std::chrono::duration<double>(kDelay));
    EXPECT_TRUE(runs->read().empty());
}

// debounce() returns before its effect; calls from one caller still take effect in order,
// so the last call of a burst is the one that runs.
TEST(Debouncer, ARapidBurstFromOneCallerRunsItsLastOperation) {
    auto debouncer = Debouncer::make(0.01);
    auto runs = std::make_shared<Runs>();
    for (int i = 0; i < 200; ++i) {
        debouncer->debounce(Platform::TaskPriority::high, recording(runs, i));
    }
    ASSERT_TRUE(eventually([&] { return !runs->read().empty(); }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(runs->read(), std::vector<int>{199});
}
