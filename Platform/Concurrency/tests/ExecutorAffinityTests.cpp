/*
 * Checks that a coroutine goes on where it belongs: after awaiting another actor, the main thread,
 * a detached task or a sleep, it resumes on the actor it was on before. `enter()` moves the
 * coroutine that calls it onto an actor, and a helper that does so leaves its awaiter's place
 * unchanged. Other tests cover an actor object that runs one job at a time, and main-actor jobs
 * run by `blockingWait` or by Qt's event loop.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace {

struct TestActor : GlobalActor<TestActor> {};
struct OtherActor : GlobalActor<OtherActor> {};

Async<int> onOtherActor(int value) {
    co_await OtherActor::shared().enter();
    // Adds a suspension while on the other actor, so the helper has to be resumed there before it
    // returns.
    co_await yield();
    co_return value;
}

Async<int> onMainActor(int value) {
    co_await MainActor::shared().enter();
    // -1 reports the wrong thread; the callers pass values from 0 up, so it cannot pass for a
    // right answer.
    co_return MainExecutor::isMainThread() ? value : -1;
}

/// An actor object whose state is touched only while isolated to it.
class Counter : public Actor, public std::enable_shared_from_this<Counter> {
public:
    Async<int> addAfter(Gate gate) {
        // Keeps the actor alive while the coroutine is suspended; its frame otherwise holds only a
        // bare `this`.
        auto self = shared_from_this();
        co_await enter();
        co_await gate.wait(); // the actor is free meanwhile
        // The wait gave the actor up, so it must be held again before `m_value` is touched; -1
        // reports that it is not.
        if (!isIsolated()) {
            co_return -1;
        }
        co_return ++m_value;
    }
    Async<int> add() {
        auto self = shared_from_this();
        co_await enter();
        co_return ++m_value;
    }
    Async<int> value() {
        auto self = shared_from_this();
        co_await enter();
        co_return m_value;
    }

private:
    // Has no lock or atomic: each method enters the actor before it touches the value.
    int m_value = 0;
};

} // namespace

TEST(ExecutorAffinity, GlobalActorCodeResumesOnItsActorAfterAwaitingElsewhere) {
    auto task = Task<bool>::detached([]() -> Async<bool> {
        co_await TestActor::shared().enter();
        bool isolated = TestActor::shared().isCurrent();
        for (int i = 0; i < 20; ++i) {
            const int fromOther = co_await onOtherActor(i);
            isolated = isolated && TestActor::shared().isCurrent() && fromOther == i;
            const int fromMain = co_await onMainActor(i);
            isolated = isolated && TestActor::shared().isCurrent() && fromMain == i;
            // Named first because it has captures; only lambdas without captures are written
            // inside a `co_await`.
            auto work = [i] { return i; };
            co_await Task<int>::detached(work);
            isolated = isolated && TestActor::shared().isCurrent();
            // Sleepers are woken from the timer thread, so the coroutine has to be sent back to
            // its actor.
            co_await sleepFor(std::chrono::microseconds(100));
            isolated = isolated && TestActor::shared().isCurrent();
        }
        co_return isolated;
    });
    EXPECT_TRUE(blockingWait(task));
}

TEST(ExecutorAffinity, MainActorCodeStaysOnTheMainThread) {
    auto task = Task<bool>::on(MainActor::shared(), []() -> Async<bool> {
        bool onMain = MainExecutor::isMainThread();
        for (int i = 0; i < 10; ++i) {
            co_await onOtherActor(i);
            onMain = onMain && MainExecutor::isMainThread();
            auto work = [i] { return i; };
            co_await Task<int>::detached(work);
            onMain = onMain && MainExecutor::isMainThread();
            co_await sleepFor(std::chrono::microseconds(100));
            onMain = onMain && MainExecutor::isMainThread();
        }
        co_return onMain;
    });
    EXPECT_TRUE(blockingWait(task));
}

TEST(ExecutorAffinity, TaskRunInheritsTheActorOfItsCaller) {
    auto task = Task<bool>::on(TestActor::shared(), []() -> Async<bool> {
        // `run`, unlike `detached`, starts its work on the actor of the calling task.
        co_return co_await Task<bool>::run([] { return TestActor::shared().isCurrent(); });
    });
    EXPECT_TRUE(blockingWait(task));
}

TEST(ExecutorAffinity, MainActorTasksAwaitingEachOtherDoNotDeadlock) {
    // The first awaits the second, which awaits work that needs the main actor again.
    auto second = Task<int>::on(MainActor::shared(), []() -> Async<int> {
        co_await sleepFor(std::chrono::milliseconds(1));
        co_return co_await onMainActor(2);
    });
    auto first = Task<int>::on(MainActor::shared(), [second]() -> Async<int> {
        // Suspending here frees the main actor, without which `second` could never finish.
        const int fromSecond = co_await second;
        co_return fromSecond + co_await onMainActor(1);
    });
    // This wait blocks the main thread, so it must run the main actor's jobs itself; the result is
    // 2 + 1 = 3.
    EXPECT_EQ(blockingWait(first), 3);
}

TEST(ExecutorAffinity, AnActorRunsOneJobAtATimeAndIsReentrantAtAwaits) {
    auto counter = std::make_shared<Counter>();
    std::vector<Task<int>> tasks;
    for (int i = 0; i < 200; ++i) {
        // Two increments overlapping on the plain int could lose one, leaving the total below 200.
        tasks.push_back(Task<int>::detached([counter] { return counter->add(); }));
    }
    for (auto& task : tasks) {
        blockingWait(task);
    }
    EXPECT_EQ(blockingWait(counter->value()), 200);

    Gate gate;
    auto suspended = Task<int>::detached([counter, gate] { return counter->addAfter(gate); });
    // Returns while `addAfter` is still held by the closed gate. If that wait kept the actor, this
    // would hang; instead it takes 201 and leaves 202 for the suspended call.
    EXPECT_EQ(blockingWait(counter->add()), 201);
    gate.open();
    EXPECT_EQ(blockingWait(suspended), 202);
}

TEST(ExecutorAffinity, BlockingWaitOnTheMainThreadRunsMainActorJobs) {
    // The test proves nothing elsewhere: on another thread the main actor's job would not depend
    // on this wait.
    ASSERT_TRUE(MainExecutor::isMainThread());
    EXPECT_EQ(blockingWait(onMainActor(9)), 9);
}

TEST(ExecutorAffinity, MainActorJobsRunFromTheQtEventLoop) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    (void)Task<void>::on(MainActor::shared(), [ran] { ran->store(MainExecutor::isMainThread()); });
    // Only Qt's loop turns here, waiting for the wake-up event the job posts (a failing
    // test waits for the test's time-out).
    while (!ran->load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    EXPECT_TRUE(ran->load());
}
