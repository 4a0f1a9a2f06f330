/*
 * Checks TaskStorage, which holds at most one running task, cancels it when another replaces it
 * and empties itself when the task ends. Gates keep the tasks suspended, so a test decides when
 * one may finish. store() and cancel() only queue their effect, and the tests observe it through
 * the blocking queries below, which are answered after the caller's earlier requests.
 */
#include <Utilities/TaskStorage.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <thread>

using Platform::Async;
using Platform::Task;
using Platform::Testing::eventually;
using Platform::Testing::Gate;
using Utilities::TaskStorage;

namespace {

/// A task that returns `value` once `gate` opens.
Task<int> gated(Gate gate, int value) {
    auto body = [gate, value]() -> Async<int> {
        co_await gate.wait();
        co_return value;
    };
    return Task<int>::detached(body);
}

// Tells whether a task is stored, cancelled or not, whereas current() leaves out a cancelled one.
// Several tests rely on this difference.
bool isRunning(const std::shared_ptr<TaskStorage<int>>& storage) { return Platform::blockingWait(storage->isRunning()); }

std::optional<Task<int>> current(const std::shared_ptr<TaskStorage<int>>& storage) {
    return Platform::blockingWait(storage->currentTask());
}

} // namespace

TEST(TaskStorage, StoringACancelledTaskLeavesTheStorageUnchanged) {
    Gate gate;
    auto a = gated(gate, 1);
    auto storage = TaskStorage<int>::make(a);
    auto cancelled = gated(gate, 2);
    cancelled.cancel();
    *storage += cancelled;
    // The cancelled task is dropped before it can replace anything, so `a` stays stored and is not
    // cancelled.
    EXPECT_EQ(current(storage), a);
    EXPECT_FALSE(a.isCancelled());
    gate.open();
}

TEST(TaskStorage, StoringAnotherTaskCancelsTheStoredOneAndKeepsTheNewOne) {
    Gate gateA;
    Gate gateB;
    auto a = gated(gateA, 1);
    auto b = gated(gateB, 2);
    auto storage = TaskStorage<int>::make(a);
    storage->store(b);
    EXPECT_EQ(current(storage), b);
    EXPECT_TRUE(a.isCancelled());
    gateA.open();
    // Makes sure that the replaced task has really ended. Its end must not empty the storage,
    // which belongs to `b` by now.
    Platform::blockingWait(a);
    EXPECT_EQ(current(storage), b);
    EXPECT_FALSE(b.isCancelled());
    gateB.open();
    EXPECT_TRUE(eventually([&] { return !isRunning(storage); }));
}

TEST(TaskStorage, EmptiesWhenTheStoredTaskEndsByValueOrFailure) {
    // The co_return is never reached, but it makes the lambda a coroutine, so the exception ends
    // the task instead of being thrown at the caller.
    auto failing = Task<int>::detached([]() -> Async<int> {
        throw std::runtime_error("failed");
        co_return 0;
    });
    for (Task<int> task : {Task<int>::detached([] { return 1; }), failing}) {
        auto storage = TaskStorage<int>::make(task);
        EXPECT_TRUE(eventually([&] { return Platform::blockingWait(storage->isNotRunning()); }));
        // Emptying after a normal end is not a cancellation.
        EXPECT_FALSE(task.isCancelled());
    }
}

TEST(TaskStorage, StoringTheStoredTaskAgainCancelsIt) {
    Gate gate;
    auto a = gated(gate, 1);
    auto storage = TaskStorage<int>::make(a);
    storage->store(a);
    EXPECT_TRUE(isRunning(storage));
    // Storing cancels the task held before, which is this same one. It stays stored, so the
    // storage still counts as running but has no current task.
    EXPECT_TRUE(a.isCancelled());
    EXPECT_EQ(current(storage), std::nullopt);
    gate.open();
    EXPECT_TRUE(eventually([&] { return !isRunning(storage); }));
}

TEST(TaskStorage, ATaskCancelledFromOutsideIsNoLongerCurrentButStillRunsUntilItEnds) {
    Gate gate;
    auto a = gated(gate, 1);
    auto storage = TaskStorage<int>::make(a);
    EXPECT_EQ(current(storage), a);
    a.cancel();
    EXPECT_EQ(current(storage), std::nullopt);
    // The gate is still closed, so this returns only because a cancelled task is not waited for.
    EXPECT_EQ(Platform::blockingWait(storage->currentTaskValue()), std::nullopt);
    EXPECT_TRUE(isRunning(storage));
    gate.open();
    EXPECT_TRUE(eventually([&] { return !isRunning(storage); }));
}

TEST(TaskStorage, CancelRemovesAndCancelsTheStoredTaskAndDoesNothingWhenEmpty) {
    auto storage = TaskStorage<int>::make();
    storage->cancel();
    EXPECT_FALSE(isRunning(storage));
    Gate gate;
    auto a = gated(gate, 1);
    storage->store(a);
    storage->cancel();
    // Unlike a cancellation from outside, cancel() also removes the task: the storage is empty
    // although the gate is still closed.
    EXPECT_FALSE(isRunning(storage));
    EXPECT_TRUE(a.isCancelled());
    gate.open();
}

TEST(TaskStorage, CurrentTaskValueGivesTheValueOrRethrowsTheFailure) {
    Gate gate;
    auto storage = TaskStorage<int>::make(gated(gate, 7));
    // Queued on the storage after the store; isRunning() after both: once it answers, the
    // waiter is waiting for the stored task.
    auto awaitValue = [storage] { return storage->currentTaskValue(); };
    auto value = Task<std::optional<int>>::on(storage->executor(), awaitValue);
    EXPECT_TRUE(isRunning(storage));
    gate.open();
    EXPECT_EQ(Platform::blockingWait(value), 7);

    Gate failGate;
    auto failing = Task<int>::detached([failGate]() -> Async<int> {
        co_await failGate.wait();
        throw std::out_of_range("failed");
    });
    // By now the first value has been delivered, so replacing that task cannot disturb the first
    // waiter.
    storage->store(failing);
    auto failure = Task<std::optional<int>>::on(storage->executor(), awaitValue);
    EXPECT_TRUE(isRunning(storage));
    failGate.open();
    // The waiter receives the exception with its own type, not a general error or an empty value.
    EXPECT_THROW(Platform::blockingWait(failure), std::out_of_range);
}

TEST(TaskStorage, CancellingTheWaiterOfTheCurrentValueCancelsTheStoredTask) {
    Gate gate;
    auto a = gated(gate, 1);
    auto storage = TaskStorage<int>::make(a);
    auto waiter = Task<std::optional<int>>::detached([storage] { return storage->currentTaskValue(); });
    waiter.cancel();
    // The cancellation passes from the waiter to the task it waits for, although nobody called
    // cancel() on the storage.
    EXPECT_TRUE(eventually([&] { return a.isCancelled(); }));
    gate.open();
    // The waiter still gets the value, because the stored task ignores its cancellation and
    // returns 1.
    EXPECT_EQ(Platform::blockingWait(waiter), 1);
}

TEST(TaskStorage, DestroyingTheStorageDoesNotCancelTheStoredTask) {
    Gate gate;
    auto a = gated(gate, 1);
    {
        auto storage = TaskStorage<int>::make(a);
        EXPECT_TRUE(isRunning(storage));
    }
    EXPECT_FALSE(a.isCancelled());
    gate.open();
    // The task outlives its storage and runs to its normal result.
    EXPECT_EQ(Platform::blockingWait(a), 1);
}

// store() and cancel() return before their effect; one caller's requests still apply in
// the order of the calls (the debouncer and the delegated task rely on it).
TEST(TaskStorage, OneCallersRequestsApplyInCallOrder) {
    // Shared by all rounds and opened at the end, so no task finishes by itself and a change can
    // come only from the requests.
    Gate gate;
    for (int round = 0; round < 200; ++round) {
        auto storage = TaskStorage<int>::make();
        auto a = gated(gate, 1);
        auto b = gated(gate, 2);
        auto c = gated(gate, 3);
        // The requests come from one thread and the query from another; the join puts the query
        // after all five.
        std::thread caller([&] {
            storage->store(a);
            storage->cancel();
            storage->store(b);
            storage->cancel();
            *storage += c;
        });
        caller.join();
        // Each cancel() must hit the task stored just before it: `a`, then `b`. If the last one
        // ran after the final store, `c` would be cancelled and nothing would be current.
        ASSERT_EQ(current(storage), c) << round;
        ASSERT_TRUE(a.isCancelled());
        ASSERT_TRUE(b.isCancelled());
        ASSERT_FALSE(c.isCancelled());
    }
    gate.open();
}
