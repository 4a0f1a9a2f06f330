/*
 * Checks which tasks a tracker counts and how long wait() blocks. Tasks started while the object
 * from track() lives are counted, and so are those they start later, even detached ones. The tests
 * therefore start work in an inner block, leave it and then wait, with a Gate holding chosen tasks
 * pending.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A task whose body holds `token` until its frame goes, and starts a detached task that
// holds it too until `gate` opens.
Task<void> startWorkWithADetachedChild(Gate gate, std::shared_ptr<int> token) {
    return Task<void>::detached([gate, token]() -> Async<void> {
        auto child = [gate, token]() -> Async<void> { co_await gate.wait(); };
        (void)Task<void>::detached(child);
        co_return;
    });
}

} // namespace

TEST(TaskTracker, WaitsForEveryTaskTheWorkStartsUntilItsFrameIsDestroyed) {
    TaskTracker tracker;
    Gate gate;
    auto token = std::make_shared<int>(0);
    Task<void> parent;
    {
        auto tracking = tracker.track();
        parent = startWorkWithADetachedChild(gate, token);
    }
    blockingWait(parent);
    // The parent's value is there; its detached child still runs.
    ASSERT_TRUE(eventually([&] { return gate.waiting() == 1; }));
    // The parent's frame may go after its value arrives, so the count is polled until it falls
    // from 2 to 1, the child.
    ASSERT_TRUE(eventually([&] { return tracker.liveTaskCount() == 1; }));

    gate.open();
    tracker.wait();

    EXPECT_EQ(tracker.liveTaskCount(), 0u);
    EXPECT_EQ(token.use_count(), 1); // nothing of the work holds it any more
}

TEST(TaskTracker, WaitsWhileTheWorkPassesThroughTheMainActor) {
    // The body needs the main thread, which wait() occupies below, so wait() has to let main-actor
    // work run or the hops would never end.
    ASSERT_TRUE(MainExecutor::isMainThread());
    TaskTracker tracker;
    auto hops = std::make_shared<std::atomic<int>>(0);
    {
        auto tracking = tracker.track();
        (void)Task<void>::detached([hops]() -> Async<void> {
            for (int i = 0; i < 3; ++i) {
                co_await MainActor::shared().enter();
                ++*hops;
                co_await ThreadPool::shared().enter();
            }
        });
    }
    tracker.wait();
    EXPECT_EQ(hops->load(), 3);
}

TEST(TaskTracker, FollowsOnlyWhatIsStartedInsideItsScope) {
    TaskTracker tracker;
    Gate gate;
    // Started before the scope, as its twin below starts after it; if either were counted, wait()
    // would hang, because the gate opens only later.
    auto untracked = Task<void>::detached([gate]() -> Async<void> { co_await gate.wait(); });
    {
        auto tracking = tracker.track();
        (void)Task<void>::detached([]() -> Async<void> { co_return; });
    }
    (void)Task<void>::detached([gate]() -> Async<void> { co_await gate.wait(); });

    tracker.wait(); // does not wait for the gate

    EXPECT_EQ(tracker.liveTaskCount(), 0u);
    EXPECT_FALSE(untracked.isFinished());
    gate.open();
    blockingWait(untracked);
}

TEST(TaskTracker, RefusesToBlockInsideTheRuntime) {
    TaskTracker tracker;
    auto inside = Task<bool>::detached([tracker]() -> bool {
        try {
            // Nothing is tracked here, so the refusal depends on where the call is made, not on
            // there being work left.
            tracker.wait();
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    });
    EXPECT_TRUE(blockingWait(inside));
}
