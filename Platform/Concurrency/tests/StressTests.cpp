#include "Counted.h"
#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace Platform;
using namespace std::chrono_literals;

namespace {
struct StressActor : GlobalActor<StressActor> {};
} // namespace

// Thousands of tasks sleeping inside cancellation handlers, cancelled at random moments from
// other threads: every handler runs at most once, every sleeper ends, nothing leaks.
TEST(Stress, ThousandsOfTasksAndCancellationsEndCleanly) {
    constexpr int kTasks = 2000;
    auto handlerRuns = std::make_shared<std::vector<std::atomic<int>>>(kTasks);
    std::vector<Task<int>> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        auto body = [i, handlerRuns, counted = Counted(i)]() -> Async<int> {
            auto handler = [i, handlerRuns] { ++(*handlerRuns)[i]; };
            // Every third task sleeps until it is cancelled.
            const auto duration = i % 3 == 0 ? std::chrono::nanoseconds::max() : std::chrono::microseconds(i % 500);
            co_await withTaskCancellationHandler(sleepFor(duration), handler);
            co_return counted.value;
        };
        tasks.push_back(Task<int>::detached(body, i % 2 ? TaskPriority::high : TaskPriority::low));
    }
    std::vector<std::thread> cancellers;
    for (int t = 0; t < 2; ++t) {
        cancellers.emplace_back([&tasks, t] {
            std::mt19937 random(t);
            for (int n = 0; n < kTasks / 2; ++n) {
                tasks[random() % kTasks].cancel();
            }
            for (int i = t * 3; i < kTasks; i += 6) {
                tasks[i].cancel();
            }
        });
    }
    for (auto& canceller : cancellers) {
        canceller.join();
    }
    int cancelled = 0;
    for (int i = 0; i < kTasks; ++i) {
        try {
            EXPECT_EQ(blockingWait(tasks[i]), i);
        } catch (const CancellationError&) {
            EXPECT_TRUE(tasks[i].isCancelled());
            ++cancelled;
        }
        EXPECT_LE((*handlerRuns)[i].load(), 1);
        if ((*handlerRuns)[i].load() == 1) {
            EXPECT_TRUE(tasks[i].isCancelled());
        }
    }
    EXPECT_GE(cancelled, kTasks / 3);
    tasks.clear();
    EXPECT_TRUE(eventually([] { return Counted::alive == 0; }));
}

// Isolated state touched from many tasks that keep hopping between the pool, a global actor
// and the main actor: ThreadSanitizer sees every access ordered, and no update is lost.
TEST(Stress, IsolatedStateStaysConsistentAcrossManyHops) {
    struct Shared {
        int onActor = 0;
        int onMain = 0;
    };
    auto shared = std::make_shared<Shared>();
    std::vector<Task<void>> tasks;
    for (int i = 0; i < 300; ++i) {
        auto body = [shared]() -> Async<void> {
            for (int step = 0; step < 5; ++step) {
                co_await StressActor::shared().enter();
                ++shared->onActor;
                co_await MainActor::shared().enter();
                ++shared->onMain;
                co_await ThreadPool::shared().enter();
            }
        };
        tasks.push_back(Task<void>::detached(body));
    }
    for (auto& task : tasks) {
        blockingWait(task);
    }
    auto read = []() -> Async<int> {
        co_await StressActor::shared().enter();
        co_return 0;
    };
    blockingWait(read());
    EXPECT_EQ(shared->onActor, 1500);
    EXPECT_EQ(shared->onMain, 1500);
}

// Waiters awaiting workers through cancellableValue, cancelled at random: onCancel runs
// exactly once per cancelled waiter and only after its worker was cancelled; each waiter gets
// its worker's result. A worker whose waiter will be cancelled sleeps far longer than the
// test, so the cancellation always finds it still running, however slow the machine.
TEST(Stress, CancellableValueUnderRandomCancellation) {
    constexpr int kPairs = 500;
    std::mt19937 random(7);
    std::vector<bool> cancelled(kPairs);
    for (int i = 0; i < kPairs; ++i) {
        cancelled[size_t(i)] = random() % 2;
    }
    auto onCancelRuns = std::make_shared<std::atomic<int>>(0);
    std::vector<Task<int>> workers;
    std::vector<Task<int>> waiters;
    for (int i = 0; i < kPairs; ++i) {
        const auto pause = cancelled[size_t(i)] ? std::chrono::microseconds(std::chrono::minutes(10))
                                                : std::chrono::microseconds(200 + i % 300);
        auto work = [i, pause]() -> Async<int> {
            try {
                co_await sleepFor(pause);
            } catch (const CancellationError&) {
                co_return -i;
            }
            co_return i;
        };
        workers.push_back(Task<int>::detached(work));
        auto wait = [worker = workers.back(), onCancelRuns]() -> Async<int> {
            auto onCancel = [worker, onCancelRuns] {
                EXPECT_TRUE(worker.isCancelled());
                ++*onCancelRuns;
            };
            co_return co_await worker.cancellableValue(onCancel);
        };
        waiters.push_back(Task<int>::detached(wait));
    }
    int cancelledWaiters = 0;
    for (int i = 0; i < kPairs; ++i) {
        if (cancelled[size_t(i)]) {
            waiters[size_t(i)].cancel();
            ++cancelledWaiters;
        }
    }
    for (int i = 0; i < kPairs; ++i) {
        const int value = blockingWait(waiters[size_t(i)]);
        EXPECT_EQ(value, blockingWait(workers[size_t(i)]));
        EXPECT_EQ(value, cancelled[size_t(i)] ? -i : i);
    }
    EXPECT_EQ(onCancelRuns->load(), cancelledWaiters);
}
