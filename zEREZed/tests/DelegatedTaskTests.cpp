/*
 * Exercises the hand-over between a waiter and whoever delivers a value, an error or a
 * cancellation, including time-outs and races. Waiters run as detached tasks while the test thread
 * delivers, so a test that depends on the order first makes sure the waiter is installed. Where a
 * time-out has to elapse exactly, a test clock is moved by hand. MisuseCount, where used, watches
 * that no waiter is resumed twice or left hanging.
 */
#include <zEREZed/DelegatedTask.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace std::chrono_literals;
using Platform::blockingWait;
using Platform::Task;
using Platform::Testing::eventually;
using Platform::Testing::TestClock;
using zEREZed::DelegatedTask;

namespace {

// Counts the runtime's reports of a continuation resumed twice or never.
class MisuseCount {
public:
    MisuseCount() {
        // The reporter holds its own reference to the counter, so a report that comes after this
        // object is gone still finds it. The previous reporter is kept for the destructor to put
        // back.
        m_previous = Platform::setContinuationMisuseReporter([count = m_count](const QString&) { ++*count; });
    }
    ~MisuseCount() { Platform::setContinuationMisuseReporter(m_previous); }
    int reports() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
    Platform::ContinuationMisuseReporter m_previous;
};

template <class T>
Task<T> waitOn(const std::shared_ptr<DelegatedTask<T>>& task, std::optional<double> timeOut) {
    auto waiter = Task<T>::detached([task, timeOut] { return task->taskCompletion(timeOut); });
    // A delivery made before the waiter is installed would be lost and leave the caller's
    // blockingWait hanging.
    EXPECT_TRUE(eventually([&] { return task->isWaiting(); }));
    return waiter;
}

TEST(DelegatedTask, deliversAValueAnErrorOrACancellation) {
    MisuseCount misuse;
    auto task = DelegatedTask<int>::make();
    auto waiter = waitOn(task, std::nullopt);
    task->complete(7);
    EXPECT_EQ(blockingWait(waiter), 7);

    waiter = waitOn(task, std::nullopt);
    task->fail(std::runtime_error("broken"));
    EXPECT_THROW(blockingWait(waiter), std::runtime_error);

    waiter = waitOn(task, std::nullopt);
    task->cancel();
    EXPECT_THROW(blockingWait(waiter), Platform::CancellationError);

    auto empty = DelegatedTask<void>::make();
    auto done = waitOn(empty, std::nullopt);
    empty->complete();
    EXPECT_NO_THROW(blockingWait(done));
    // Deliveries with nobody waiting are lost and change nothing.
    empty->complete();
    empty->cancel();
    EXPECT_FALSE(empty->isWaiting());
    EXPECT_EQ(misuse.reports(), 0);
}

TEST(DelegatedTask, timesOutOnTheClockAndLateDeliveriesDoNothing) {
    MisuseCount misuse;
    TestClock clock;
    auto task = DelegatedTask<int>::make();
    auto waiter = waitOn(task, 0.5);
    // A waiter being installed does not show that its timer is registered; time advanced too early
    // would pass the timer by.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    // 499 ms is one short of the 0.5 seconds; the next single millisecond reaches it.
    clock.advance(499ms);
    EXPECT_TRUE(task->isWaiting());
    clock.advance(1ms);
    EXPECT_THROW(blockingWait(waiter), Platform::CancellationError);
    task->complete(1);
    task->complete(2);
    EXPECT_EQ(misuse.reports(), 0);

    // A delivery ends the time-out: a later wait is not cut short by the earlier one.
    waiter = waitOn(task, 0.5);
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    task->complete(3);
    EXPECT_EQ(blockingWait(waiter), 3);
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 0; }));
    waiter = waitOn(task, std::nullopt);
    clock.advance(10s);
    EXPECT_TRUE(task->isWaiting());
    task->complete(4);
    EXPECT_EQ(blockingWait(waiter), 4);
}

TEST(DelegatedTask, aSecondWaiterOrAReleasedTaskStrandsNobody) {
    MisuseCount misuse;
    auto task = DelegatedTask<int>::make();
    auto first = waitOn(task, std::nullopt);
    // waitOn would not do here: isWaiting is already true for the first waiter. Once the first has
    // ended, it can stand for the second.
    auto second = Task<int>::detached([task] { return task->taskCompletion(std::nullopt); });
    EXPECT_THROW(blockingWait(first), Platform::CancellationError);
    ASSERT_TRUE(eventually([&] { return task->isWaiting(); }));
    task->complete(5);
    EXPECT_EQ(blockingWait(second), 5);

    // The waiter does not own the task: when its owner lets it go, the waiter ends.
    auto released = DelegatedTask<int>::make();
    // A raw pointer, because a captured shared pointer would keep the task alive after the reset
    // below.
    auto orphan = Task<int>::detached([raw = released.get()] { return raw->taskCompletion(std::nullopt); });
    ASSERT_TRUE(eventually([&] { return released->isWaiting(); }));
    released.reset();
    EXPECT_THROW(blockingWait(orphan), Platform::CancellationError);
    EXPECT_EQ(misuse.reports(), 0);
}

TEST(DelegatedTask, installDeliveryAndTimeOutResumeTheWaiterExactlyOnce) {
    MisuseCount misuse;
    int values = 0;
    int cancellations = 0;
    for (int round = 0; round < 200; ++round) {
        auto task = DelegatedTask<int>::make();
        // A zero time-out races the delivery and the installation of the waiter.
        auto waiter = Task<int>::detached([task] { return task->taskCompletion(0.0); });
        auto deliverer = Task<void>::detached([task] { task->complete(1); });
        // If the value comes before the waiter is installed it is lost, and the zero time-out ends
        // the wait instead, so the wait below cannot hang.
        blockingWait(deliverer);
        try {
            values += blockingWait(waiter);
        } catch (const Platform::CancellationError&) {
            ++cancellations;
        }
    }
    // Each round adds 1 to one of the two, whichever side won.
    EXPECT_EQ(values + cancellations, 200);
    EXPECT_EQ(misuse.reports(), 0);
}

TEST(DelegatedTask, refusesTimeOutsThatAreNoDuration) {
    auto task = DelegatedTask<int>::make();
    for (double timeOut : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        // Nobody delivers here, so the refusal has to come from the number itself.
        EXPECT_THROW(blockingWait(task->taskCompletion(timeOut)), std::invalid_argument) << timeOut;
    }
}

} // namespace
