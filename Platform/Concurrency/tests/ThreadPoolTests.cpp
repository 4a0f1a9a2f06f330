#include <Platform/Concurrency/ThreadPool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

using Platform::ThreadPool;

namespace {

void post(ThreadPool& pool, std::function<void()> work) {
    Platform::detail::Job job;
    job.callback = std::move(work);
    pool.enqueue(std::move(job));
}

} // namespace

TEST(ThreadPool, StartsNoThreadBeforeWorkAndOneForASingleJob) {
    const auto pool = std::make_shared<ThreadPool>(4);
    EXPECT_EQ(pool->threadCount(), 4u);
    EXPECT_EQ(pool->startedThreadCount(), 0u);
    std::promise<void> ran;
    post(*pool, [&] { ran.set_value(); });
    ran.get_future().wait();
    EXPECT_EQ(pool->startedThreadCount(), 1u);
}

TEST(ThreadPool, GrowsToItsSizeWhenJobsNeedToRunAtOnceAndNoFurther) {
    constexpr unsigned size = 4;
    const auto pool = std::make_shared<ThreadPool>(size);
    // Each job waits for all the others: they can only finish if `size` threads run them at
    // once. More jobs queued meanwhile wait for a free thread rather than starting one more.
    std::latch together(size);
    std::atomic<int> finished = 0;
    std::promise<void> allDone;
    constexpr int jobs = size + 6;
    for (int i = 0; i < jobs; ++i) {
        post(*pool, [&, i] {
            if (i < int(size)) {
                together.arrive_and_wait();
            }
            if (++finished == jobs) {
                allDone.set_value();
            }
        });
    }
    allDone.get_future().wait();
    EXPECT_EQ(pool->startedThreadCount(), size);
}

TEST(ThreadPool, IsIdleOnlyWhileNoJobIsQueuedOrRunning) {
    const auto pool = std::make_shared<ThreadPool>(1);
    EXPECT_TRUE(pool->isIdle());
    std::promise<void> started;
    std::promise<void> release;
    std::promise<void> queuedRan;
    post(*pool, [&] {
        started.set_value();
        release.get_future().wait();
        // Queued before this job ends: no idle moment between the two.
        post(*pool, [&] { queuedRan.set_value(); });
    });
    started.get_future().wait();
    EXPECT_FALSE(pool->isIdle()); // running
    post(*pool, [] {});
    release.set_value();
    queuedRan.get_future().wait();
    // The last job has run; its thread goes back to waiting.
    while (!pool->isIdle()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(pool->isIdle());
}

TEST(ThreadPool, FinishesQueuedJobsWhenDestroyed) {
    std::atomic<int> ran = 0;
    {
        const auto pool = std::make_shared<ThreadPool>(2);
        for (int i = 0; i < 50; ++i) {
            post(*pool, [&] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 50);
}
