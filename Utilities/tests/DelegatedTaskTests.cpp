/*
 * Tests how a caller awaits an end that is signalled from elsewhere, by complete(), by cancel() or
 * by a time-out. Several tests start the wait as a detached task, hold until its time-out shows on
 * the test clock, then signal the end and check whether the wait returned or threw
 * CancellationError. Time on a TestClock moves only through advance(), so deadlines are exact.
 */
#include <Utilities/DelegatedTask.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <thread>

using Platform::Async;
using Platform::CancellationError;
using Platform::Task;
using Platform::Testing::eventually;
using Platform::Testing::TestClock;
using Utilities::DelegatedTask;
using namespace std::chrono_literals;

namespace {

// In seconds, about 31 years: a wait with this time-out can end only through the object itself.
constexpr double kForever = 1e9;

// The lambda shares ownership of the object, which therefore outlives the detached wait.
Task<void> startWait(const std::shared_ptr<DelegatedTask>& delegated, double timeOut) {
    auto wait = [delegated, timeOut] { return delegated->taskCompletion(timeOut); };
    return Task<void>::detached(wait);
}

/// Waits until the waiter has installed itself: it then starts its time-out, whose sleep
/// shows on the test clock.
void letItWait(const TestClock& clock, std::size_t waiters = 1) {
    // Signalling before the timer shows could take the other path, where the end precedes the wait
    // and even cancel() lets it return normally.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == waiters; }));
}

} // namespace

TEST(DelegatedTask, AnEndBeforeTheWaitMakesTheWaitReturnAtOnce) {
    for (bool completeFirst : {true, false}) {
        auto delegated = DelegatedTask::make();
        completeFirst ? delegated->complete() : delegated->cancel();
        EXPECT_NO_THROW(Platform::blockingWait(delegated->taskCompletion(kForever)));
    }
}

TEST(DelegatedTask, CompleteEndsTheWaitOnceAndStopsTheTimeOut) {
    TestClock clock;
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, 0.03);
    letItWait(clock);
    delegated->complete();
    // A repeated call must be harmless, since a waiter can be resumed only once.
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(waiter));
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 0; })) << "the time-out is cancelled";
    // 60 ms is well past the 30 ms time-out: a surviving timer would cancel the object and fail
    // the checks below.
    clock.advance(60ms);
    EXPECT_TRUE(delegated->isCompleted());
    EXPECT_FALSE(delegated->isCancelled());
}

TEST(DelegatedTask, CancelEndsTheWaitWithTheCancellationError) {
    TestClock clock;
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, kForever);
    letItWait(clock);
    delegated->cancel();
    EXPECT_THROW(Platform::blockingWait(waiter), CancellationError);
}

TEST(DelegatedTask, TheTimeOutCancelsTheObjectAndALaterCompleteChangesNothingForTheWaiter) {
    auto delegated = DelegatedTask::make();
    EXPECT_THROW(Platform::blockingWait(delegated->taskCompletion(0)), CancellationError);
    EXPECT_TRUE(delegated->isCancelled());
    // The first waiter has already been given its error. The object still takes the completion, so
    // a new wait returns normally.
    delegated->complete();
    EXPECT_TRUE(delegated->isCompleted());
    EXPECT_NO_THROW(Platform::blockingWait(delegated->taskCompletion(kForever)));
}

TEST(DelegatedTask, CancellingTheWaitingTaskDoesNotEndTheWait) {
    TestClock clock;
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, 0.5);
    letItWait(clock);
    waiter.cancel();
    clock.advance(499ms); // the time-out is still due: only the end of the object ends the wait
    EXPECT_FALSE(waiter.isFinished());
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(waiter));
}

TEST(DelegatedTask, ASecondConcurrentWaitEndsTheFirstWithTheCancellationError) {
    TestClock clock;
    auto delegated = DelegatedTask::make();
    auto first = startWait(delegated, kForever);
    letItWait(clock);
    auto second = startWait(delegated, kForever);
    // The newer wait replaces the older one instead of queueing behind it. Receiving this error
    // also shows that the second wait has arrived before complete() is called.
    EXPECT_THROW(Platform::blockingWait(first), CancellationError);
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(second));
}

// A completion racing with the start of the wait, or a time-out of 0, is never lost:
// every wait ends.
TEST(DelegatedTask, AnEndRacingWithTheStartOfTheWaitIsNeverLost) {
    for (int round = 0; round < 300; ++round) {
        auto delegated = DelegatedTask::make();
        // Rounds 0, 3, 6 time out at once, 1, 4, 7 complete from this thread and 2, 5, 8 cancel
        // from another one. Without letItWait, the end may come before, during or after the start
        // of the wait.
        auto waiter = startWait(delegated, round % 3 == 0 ? 0.0 : kForever);
        if (round % 3 == 1) {
            delegated->complete();
        } else if (round % 3 == 2) {
            std::thread([delegated] { delegated->cancel(); }).join();
        }
        // Both outcomes are valid: a cancel before the wait lets it return, one during it throws.
        // A lost end would block here.
        try {
            Platform::blockingWait(waiter);
        } catch (const CancellationError&) {
        }
        EXPECT_TRUE(delegated->isCompleted() || delegated->isCancelled()) << round;
    }
}
