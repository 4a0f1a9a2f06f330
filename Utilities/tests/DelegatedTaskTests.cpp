#include <Utilities/DelegatedTask.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <thread>

using Platform::Async;
using Platform::CancellationError;
using Platform::Task;
using Platform::Testing::eventually;
using Utilities::DelegatedTask;
using namespace std::chrono_literals;

namespace {

constexpr double kForever = 1e9;

Task<void> startWait(const std::shared_ptr<DelegatedTask>& delegated, double timeOut) {
    auto wait = [delegated, timeOut] { return delegated->taskCompletion(timeOut); };
    return Task<void>::detached(wait);
}

/// Gives the waiter time to install itself (nothing observable tells when it has).
void letItWait() { std::this_thread::sleep_for(5ms); }

} // namespace

TEST(DelegatedTask, AnEndBeforeTheWaitMakesTheWaitReturnAtOnce) {
    for (bool completeFirst : {true, false}) {
        auto delegated = DelegatedTask::make();
        completeFirst ? delegated->complete() : delegated->cancel();
        EXPECT_NO_THROW(Platform::blockingWait(delegated->taskCompletion(kForever)));
    }
}

TEST(DelegatedTask, CompleteEndsTheWaitOnceAndStopsTheTimeOut) {
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, 0.03);
    letItWait();
    delegated->complete();
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(waiter));
    std::this_thread::sleep_for(60ms); // past the time-out, which was cancelled
    EXPECT_TRUE(delegated->isCompleted());
    EXPECT_FALSE(delegated->isCancelled());
}

TEST(DelegatedTask, CancelEndsTheWaitWithTheCancellationError) {
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, kForever);
    letItWait();
    delegated->cancel();
    EXPECT_THROW(Platform::blockingWait(waiter), CancellationError);
}

TEST(DelegatedTask, TheTimeOutCancelsTheObjectAndALaterCompleteChangesNothingForTheWaiter) {
    auto delegated = DelegatedTask::make();
    EXPECT_THROW(Platform::blockingWait(delegated->taskCompletion(0)), CancellationError);
    EXPECT_TRUE(delegated->isCancelled());
    delegated->complete();
    EXPECT_TRUE(delegated->isCompleted());
    EXPECT_NO_THROW(Platform::blockingWait(delegated->taskCompletion(kForever)));
}

TEST(DelegatedTask, CancellingTheWaitingTaskDoesNotEndTheWait) {
    auto delegated = DelegatedTask::make();
    auto waiter = startWait(delegated, kForever);
    waiter.cancel();
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(waiter.isFinished());
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(waiter));
}

TEST(DelegatedTask, ASecondConcurrentWaitEndsTheFirstWithTheCancellationError) {
    auto delegated = DelegatedTask::make();
    auto first = startWait(delegated, kForever);
    letItWait();
    auto second = startWait(delegated, kForever);
    EXPECT_THROW(Platform::blockingWait(first), CancellationError);
    delegated->complete();
    EXPECT_NO_THROW(Platform::blockingWait(second));
}

// A completion racing with the start of the wait, or a time-out of 0, is never lost:
// every wait ends.
TEST(DelegatedTask, AnEndRacingWithTheStartOfTheWaitIsNeverLost) {
    for (int round = 0; round < 300; ++round) {
        auto delegated = DelegatedTask::make();
        auto waiter = startWait(delegated, round % 3 == 0 ? 0.0 : kForever);
        if (round % 3 == 1) {
            delegated->complete();
        } else if (round % 3 == 2) {
            std::thread([delegated] { delegated->cancel(); }).join();
        }
        try {
            Platform::blockingWait(waiter);
        } catch (const CancellationError&) {
        }
        EXPECT_TRUE(delegated->isCompleted() || delegated->isCancelled()) << round;
    }
}
