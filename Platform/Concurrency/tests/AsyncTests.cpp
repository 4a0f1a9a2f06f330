/*
 * Checks the lazy coroutine type `Async`: calling one only builds the operation, and its body runs
 * when something awaits it, either `blockingWait` or another coroutine. Small coroutines that
 * count their starts, throw or recurse feed the tests. Results, errors, arguments and the awaiting
 * task's priority are then followed through that single await.
 */
#include "Counted.h"

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace Platform;

namespace {

Async<int> countStarts(std::atomic<int>& starts) {
    ++starts;
    co_return 7;
}

// The unreachable `co_return` makes this a coroutine; without it the throw would leave the call
// itself instead of the await.
Async<void> fail() {
    throw std::runtime_error("boom");
    co_return;
}

// Awaits itself `depth` levels down and adds one per level on the way back, so `deep(3)` gives 3.
Async<int> deep(int depth) {
    if (depth == 0) {
        co_return 0;
    }
    co_return 1 + co_await deep(depth - 1);
}

} // namespace

TEST(Async, DoesNotStartUntilAwaited) {
    std::atomic<int> starts{0};
    auto operation = countStarts(starts);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(blockingWait(std::move(operation)), 7);
    EXPECT_EQ(starts, 1);
}

TEST(Async, RethrowsItsErrorToTheAwaiter) {
    auto outer = []() -> Async<std::string> {
        try {
            co_await fail();
        } catch (const std::runtime_error& error) {
            co_return error.what();
        }
        co_return "no error";
    };
    EXPECT_EQ(blockingWait(outer()), "boom");
}

TEST(Async, RefusesASecondAwait) {
    auto twice = []() -> Async<void> {
        auto operation = deep(1);
        co_await operation;
        co_await operation;
    };
    EXPECT_THROW(blockingWait(twice()), std::logic_error);
}

TEST(Async, DestroyedUnawaitedDestroysItsArgumentsWithoutRunning) {
    std::atomic<int> runs{0};
    {
        auto operation = [](Counted counted, std::atomic<int>& runs) -> Async<int> {
            ++runs;
            co_return counted.value;
        }(Counted(3), runs);
        // The temporary `Counted(3)` is gone by now; what still counts is the copy held in the
        // coroutine's frame.
        EXPECT_GE(Counted::alive, 1);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Async, DeepChainsOfAwaitsDoNotGrowTheStack) {
    EXPECT_EQ(blockingWait(deep(10000)), 10000);
}

TEST(Async, RunsInTheAwaitingTask) {
    auto priority = []() -> Async<std::optional<TaskPriority>> { co_return currentTaskPriority(); };
    auto task = Task<std::optional<TaskPriority>>::detached(
        [priority]() -> Async<std::optional<TaskPriority>> { co_return co_await priority(); },
        TaskPriority::background);
    EXPECT_EQ(blockingWait(task), TaskPriority::background);
}
