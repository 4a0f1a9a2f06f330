/*
 * Checks how cancelling a task reaches code that is waiting, through the handler of
 * `withTaskCancellationHandler` and the `onCancel` of `cancellableValue`. Except in the last test,
 * a `Gate` holds tasks at a known point while the test cancels them, and a shared `Journal`
 * records the order of events. Opening a gate too early would let the order vary from run to run.
 */
#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

/// Records events from any thread, in order.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy, so that the caller can compare the entries without holding the lock.
    std::vector<std::string> read() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

} // namespace

TEST(WithTaskCancellationHandler, RunsTheHandlerOnceOnTheCancellingThread) {
    Gate gate;
    auto journal = std::make_shared<Journal>();
    // Written by the handler and read only on the cancelling thread, so it needs no lock.
    auto handlerThread = std::make_shared<std::thread::id>();
    auto task = Task<void>::detached([gate, journal, handlerThread]() -> Async<void> {
        auto operation = [](Gate gate, std::shared_ptr<Journal> journal) -> Async<void> {
            journal->add("operation started");
            co_await gate.wait();
            journal->add("operation ended");
        };
        auto handler = [journal, handlerThread] {
            *handlerThread = std::this_thread::get_id();
            journal->add("handler");
        };
        co_await withTaskCancellationHandler(operation(gate, journal), handler);
    });
    // Cancelling before this entry exists could put "handler" first, which is the case the next
    // test covers.
    ASSERT_TRUE(eventually([&] { return !journal->read().empty(); }));
    std::thread canceller([&] {
        task.cancel();
        // The second cancel must not add another "handler" entry.
        task.cancel();
        // The handler has finished by the time `cancel()` returns, so its thread id can be
        // compared at once.
        EXPECT_EQ(*handlerThread, std::this_thread::get_id());
    });
    canceller.join();
    // Opened only after the canceller has joined, which fixes "handler" before "operation ended".
    gate.open();
    blockingWait(task);
    EXPECT_EQ(journal->read(), (std::vector<std::string>{"operation started", "handler", "operation ended"}));
}

TEST(WithTaskCancellationHandler, RunsTheHandlerAtOnceWhenAlreadyCancelled) {
    Gate gate;
    auto journal = std::make_shared<Journal>();
    auto task = Task<void>::detached([gate, journal]() -> Async<void> {
        // Holds the task until it has been cancelled, so that it meets the handler with its
        // cancellation already set. The gate's wait must outlast the cancellation without
        // throwing, or neither entry would be made.
        co_await gate.wait();
        auto operation = [](std::shared_ptr<Journal> journal) -> Async<void> {
            journal->add("operation");
            co_return;
        };
        auto handler = [journal] { journal->add("handler"); };
        co_await withTaskCancellationHandler(operation(journal), handler);
    });
    task.cancel();
    gate.open();
    blockingWait(task);
    // The operation still runs after the handler: cancellation does not skip it.
    EXPECT_EQ(journal->read(), (std::vector<std::string>{"handler", "operation"}));
}

TEST(WithTaskCancellationHandler, NeverRunsTheHandlerAfterTheOperationEnded) {
    auto journal = std::make_shared<Journal>();
    Gate gate;
    auto task = Task<void>::detached([gate, journal]() -> Async<void> {
        auto handler = [journal] { journal->add("handler"); };
        co_await withTaskCancellationHandler([]() -> Async<void> { co_return; }(), handler);
        journal->add("operation ended");
        // Keeps the task running after the operation's end, so that the cancel below reaches a
        // live task whose handler is no longer in force.
        co_await gate.wait();
    });
    ASSERT_TRUE(eventually([&] { return !journal->read().empty(); }));
    task.cancel();
    gate.open();
    blockingWait(task);
    EXPECT_EQ(journal->read(), std::vector<std::string>{"operation ended"});
}

// Cancelling the waiter at each moment of the wait: the awaited task is cancelled, then
// onCancel runs, exactly once; the waiter still gets the awaited task's own result.
TEST(CancellableValue, CancelsTheAwaitedTaskThenCallsOnCancelOnceAndDeliversItsResult) {
    enum class When { beforeTheWait, duringTheWait, afterTheWait };
    for (When when : {When::beforeTheWait, When::duringTheWait, When::afterTheWait}) {
        SCOPED_TRACE(static_cast<int>(when));
        // `awaitedGate` keeps the awaited task from ending too soon; `waiterGate` keeps the waiter
        // from starting its wait.
        Gate awaitedGate;
        Gate waiterGate;
        auto journal = std::make_shared<Journal>();
        auto awaited = Task<int>::detached([awaitedGate]() -> Async<int> {
            co_await awaitedGate.wait();
            // 1 says that this task saw its own cancellation, 2 that it ended undisturbed, so the
            // waiter's result shows which of the two happened.
            co_return isCurrentTaskCancelled() ? 1 : 2;
        });
        auto waiter = Task<int>::detached([=]() -> Async<int> {
            co_await waiterGate.wait();
            journal->add("waiting");
            auto onCancel = [journal, awaited] {
                // The entry itself records whether the awaited task was already cancelled when
                // `onCancel` ran.
                journal->add(awaited.isCancelled() ? "onCancel after cancel" : "onCancel before cancel");
            };
            const int value = co_await awaited.cancellableValue(onCancel);
            journal->add("got value");
            co_return value;
        });
        if (when == When::beforeTheWait) {
            // The waiter is already cancelled when it starts to wait, so "waiting" and the
            // `onCancel` entry both appear while the awaited task is still held at its gate.
            waiter.cancel();
            waiterGate.open();
            ASSERT_TRUE(eventually([&] { return journal->read().size() == 2; }));
            awaitedGate.open();
            EXPECT_EQ(blockingWait(waiter), 1);
        } else if (when == When::duringTheWait) {
            waiterGate.open();
            // One entry means that "waiting" has been written and nothing more.
            ASSERT_TRUE(eventually([&] { return journal->read().size() == 1; }));
            waiter.cancel();
            // The waiter may still be on its way into the wait; either way the awaited task
            // is cancelled before it may end.
            ASSERT_TRUE(eventually([&] { return journal->read().size() == 2; }));
            awaitedGate.open();
            EXPECT_EQ(blockingWait(waiter), 1);
        } else {
            waiterGate.open();
            awaitedGate.open();
            // The waiter has finished before it is cancelled, so the cancel must neither call
            // `onCancel` nor reach the awaited task: the value stays 2 and the journal has two
            // entries.
            EXPECT_EQ(blockingWait(waiter), 2);
            waiter.cancel();
            EXPECT_FALSE(awaited.isCancelled());
        }
        const auto entries = journal->read();
        const auto expected = when == When::beforeTheWait ? std::vector<std::string>{"waiting", "onCancel after cancel", "got value"}
                              : when == When::duringTheWait ? std::vector<std::string>{"waiting", "onCancel after cancel", "got value"}
                                                            : std::vector<std::string>{"waiting", "got value"};
        EXPECT_EQ(entries, expected);
    }
}

TEST(CancellableValue, RethrowsTheAwaitedTasksErrorUnchanged) {
    auto awaited = Task<int>::detached([]() -> Async<int> {
        // Passes, as nobody cancels this task; the error that counts is the `out_of_range` after
        // it.
        checkCancellation();
        throw std::out_of_range("awaited failed");
        co_return 0;
    });
    auto waiter = Task<int>::detached([awaited]() -> Async<int> { co_return co_await awaited.cancellableValue(); });
    // A cancellation error, or a wrapper of an unrelated type, would fail here.
    EXPECT_THROW(blockingWait(waiter), std::out_of_range);
}
