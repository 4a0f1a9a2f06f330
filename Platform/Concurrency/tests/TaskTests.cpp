/*
 * Exercises how a task starts, ends, hands out its value or error, takes its priority and is
 * cancelled. Where order matters, the body waits on a Gate that the test opens once its setup is
 * done. Results come back through blockingWait on the test thread, or through shared atomics
 * polled with eventually.
 */
#include "Counted.h"
#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

using namespace Platform;

TEST(Task, StartsAtOnceWithoutBeingAwaited) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    Task task([started]() -> Async<void> {
        started->store(true);
        co_return;
    });
    EXPECT_TRUE(eventually([&] { return started->load(); }));
    EXPECT_TRUE(eventually([&] { return task.isFinished(); }));
}

TEST(Task, ValueCanBeAwaitedManyTimes) {
    Gate gate;
    Task task([gate]() -> Async<Counted> {
        co_await gate.wait();
        co_return Counted(5);
    });
    auto sum = [task]() -> Async<int> {
        // Both ways of awaiting give the same stored 5, so the sum is 5 + 5 = 10; the last read in
        // this test checks that neither await used the value up.
        const int a = (co_await task).value;
        const int b = (co_await task.value()).value;
        co_return a + b;
    };
    auto waiter = Task<int>::detached(sum);
    gate.open();
    EXPECT_EQ(blockingWait(waiter), 10);
    EXPECT_EQ(blockingWait(task).value, 5);
}

TEST(Task, ErrorIsRethrownToEveryWaiter) {
    auto task = Task<int>::detached([]() -> Async<int> {
        throw std::runtime_error("failed");
        // Never reached, but it makes the lambda a coroutine: without it the throw would leave the
        // call itself instead of the Async it returns.
        co_return 0;
    });
    EXPECT_THROW(blockingWait(task), std::runtime_error);
    EXPECT_THROW(blockingWait(task), std::runtime_error);
}

TEST(Task, PriorityIsGivenOrInheritedButNotByDetachedTasks) {
    auto outer = Task<std::pair<TaskPriority, TaskPriority>>::detached(
        []() -> Async<std::pair<TaskPriority, TaskPriority>> {
            auto inherited = Task<TaskPriority>::run([] { return *currentTaskPriority(); });
            auto detached = Task<TaskPriority>::detached([] { return *currentTaskPriority(); });
            co_return std::pair{co_await inherited, co_await detached};
        },
        TaskPriority::high);
    EXPECT_EQ(outer.priority(), TaskPriority::high);
    const auto [inherited, detached] = blockingWait(outer);
    EXPECT_EQ(inherited, TaskPriority::high);
    // No priority was given and the starter's high is not passed on, so the default shows.
    EXPECT_EQ(detached, TaskPriority::medium);
}

TEST(Task, CancelSetsTheFlagOnceAndTheBodySeesIt) {
    Gate gate;
    Task task([gate]() -> Async<bool> {
        // The wait must end normally even in a cancelled task, as the flag is read after it.
        co_await gate.wait();
        co_return isCurrentTaskCancelled();
    });
    EXPECT_FALSE(task.isCancelled());
    task.cancel();
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    gate.open();
    EXPECT_TRUE(blockingWait(task));
}

TEST(Task, CheckCancellationThrowsTheCancellationError) {
    Gate gate;
    auto task = Task<void>::detached([gate]() -> Async<void> {
        co_await gate.wait();
        checkCancellation();
    });
    task.cancel();
    gate.open();
    EXPECT_THROW(blockingWait(task), CancellationError);
}

TEST(Task, BodyAndItsCapturesAreDestroyedWhenTheTaskEnds) {
    {
        Gate gate;
        auto task = Task<int>::detached([counted = Counted(4), gate]() -> Async<int> {
            co_await gate.wait();
            // Read after a suspension: the captures live in the closure, not in the coroutine
            // frame, so the task has to keep the closure until the body ends.
            co_return counted.value;
        });
        EXPECT_GE(Counted::alive, 1);
        gate.open();
        EXPECT_EQ(blockingWait(task), 4);
    }
    // Polled, as captures may go a little after the value arrives; the count is static, so a
    // Counted left by another test shows here too.
    EXPECT_TRUE(eventually([] { return Counted::alive == 0; }));
}

TEST(Task, DroppingTheHandleDoesNotStopTheTask) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    Gate gate;
    (void)Task<void>::detached([gate, done]() -> Async<void> {
        co_await gate.wait();
        done->store(true);
    });
    gate.open();
    EXPECT_TRUE(eventually([&] { return done->load(); }));
}

TEST(BlockingWait, RefusesToRunInsideTheRuntime) {
    auto task = Task<bool>::detached([] {
        try {
            blockingWait(Task<int>::detached([] { return 1; }));
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(blockingWait(task));
}

// The body's captures are destroyed after the task has ended; what they do then (here:
// start tasks, which reads the current priority) must not touch the ended task.
TEST(Task, CapturesDestroyedAfterTheEndDoNotRunInTheEndedTask) {
    struct StartsTasksWhenDestroyed {
        std::shared_ptr<std::atomic<int>> started;
        ~StartsTasksWhenDestroyed() {
            if (!started) {
                return;
            }
            // The tasks may run after this object is gone, so they capture a copy of the pointer,
            // not this.
            auto count = started;
            (void)Task<void>::detached([count] { ++*count; });
            (void)Task<void>::run([count] { ++*count; });
        }
    };
    auto started = std::make_shared<std::atomic<int>>(0);
    auto capture = std::make_shared<StartsTasksWhenDestroyed>();
    capture->started = started;
    // Moved, so that the task's body is the only owner and the destructor runs when the runtime
    // drops it, not at the end of this test.
    auto task = Task<void>::detached([capture = std::move(capture)] {});
    blockingWait(task);
    EXPECT_TRUE(eventually([&] { return started->load() == 2; }));
    // Gives surplus tasks time to show: one destructor run adds 2, one per task started.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(started->load(), 2);
}
