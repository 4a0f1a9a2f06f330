/*
 * Runs FakeProgress without real waiting. Most tests pass it a factory whose timers fire by hand,
 * so a number of ticks stands for elapsed time and the counts can be compared exactly. The last
 * test keeps the default timer and moves a TestClock instead, which also covers the link to a
 * parent Progress.
 */
#include <Utilities/FakeProgress.h>

#include <Platform/Concurrency/TestClock.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Utilities;

namespace {

/// Timers that tick only when the test says so.
struct ManualTimers {
    struct Timer final : FakeProgress::RepeatingTimer {
        std::function<void()> tick;
        bool valid = true;
        void invalidate() override { valid = false; }
        bool isValid() const override { return valid; }
    };
    // Not owned: the factory hands the timer over as a unique_ptr, so this pointer is good only
    // while the receiver keeps that timer.
    Timer* latest = nullptr;
    int made = 0;

    FakeProgress::TimerFactory factory() {
        return [this](double interval, std::function<void()> tick) {
            // The tick counts in the tests rest on this interval: 10 seconds are 100 ticks.
            EXPECT_DOUBLE_EQ(interval, 0.1);
            auto timer = std::make_unique<Timer>();
            timer->tick = std::move(tick);
            latest = timer.get();
            ++made;
            return timer;
        };
    }
    /// Ticks the latest timer while it is valid, `count` times at most.
    void advance(int count) {
        // Validity is checked before each tick, because a tick may itself invalidate the timer.
        for (int i = 0; i < count && latest->valid; ++i) {
            latest->tick();
        }
    }
};

} // namespace

TEST(FakeProgress, ReachesTheLimitAfterTheDurationAndStopsAtTheTotal) {
    ManualTimers timers;
    FakeProgress progress(nullptr, {}, timers.factory());
    progress.startFakeProgress(90, 100, 10);
    // The count is kept in millionths of a unit, so 100 units become 100'000'000.
    EXPECT_EQ(progress.totalUnitCount(), 100'000'000);
    EXPECT_EQ(progress.completedUnitCount(), 0);

    // Reaching 90 in 100 ticks takes 0.9 units a tick, so 50 ticks give 45 of 100.
    timers.advance(50);
    EXPECT_NEAR(progress.fractionCompleted(), 0.45, 1e-9);
    timers.advance(50);
    EXPECT_NEAR(progress.fractionCompleted(), 0.90, 1e-9);
    // The pace goes on past the limit: 111 ticks make 99.9 units, and the 112th would make 100.8
    // but is held at the total.
    timers.advance(11);
    EXPECT_LT(progress.fractionCompleted(), 1.0);
    EXPECT_TRUE(timers.latest->valid);
    timers.advance(1);
    EXPECT_EQ(progress.fractionCompleted(), 1.0);
    EXPECT_FALSE(timers.latest->valid);
    // Running to the end invalidates the timer but does not drop it, unlike
    // completeFakeProgress().
    EXPECT_TRUE(progress.hasTimer());
}

TEST(FakeProgress, CompletingSetsTheTotalAtOnceAndStopsTheTimer) {
    ManualTimers timers;
    FakeProgress progress(nullptr, {}, timers.factory());
    progress.startFakeProgress(90, 100, 10);
    timers.advance(3);
    // Copied before completing, since the timer may be gone afterwards; calling it imitates a tick
    // that arrives late.
    const auto stale = timers.latest->tick;
    progress.completeFakeProgress();
    EXPECT_EQ(progress.fractionCompleted(), 1.0);
    EXPECT_FALSE(progress.hasTimer());
    stale();
    EXPECT_EQ(progress.completedUnitCount(), progress.totalUnitCount());
}

TEST(FakeProgress, AStepBelowOneMillionthOfAUnitNeverMoves) {
    ManualTimers timers;
    FakeProgress progress(nullptr, {}, timers.factory());
    progress.startFakeProgress(1, 100, 1e7);
    // A tick is worth 1e-8 units, or 0.01 of a millionth. Fractions are not carried over,
    // otherwise 1000 ticks would have added 10.
    timers.advance(1000);
    EXPECT_EQ(progress.completedUnitCount(), 0);
    progress.completeFakeProgress();
    EXPECT_EQ(progress.fractionCompleted(), 1.0);
}

TEST(FakeProgress, StartingAgainBeginsFromZeroWithANewTimer) {
    ManualTimers timers;
    FakeProgress progress(nullptr, {}, timers.factory());
    progress.startFakeProgress(100, 100, 1);
    timers.advance(5);
    progress.startFakeProgress(10, 10, 1);
    EXPECT_EQ(progress.completedUnitCount(), 0);
    EXPECT_EQ(timers.made, 2);
    // Ten ticks of one unit reach 10 only if the 50 units of the first run are gone.
    timers.advance(10);
    EXPECT_EQ(progress.fractionCompleted(), 1.0);
}

TEST(FakeProgress, RunsOnTheMainRunLoopAndMovesItsParent) {
    Platform::Testing::TestClock clock;
    Progress parent;
    parent.setTotalUnitCount(2);
    FakeProgress progress(&parent);
    parent.addChild(&progress, 1);
    progress.startFakeProgress(100, 100, 0.2);

    // Two ticks of 50 units are due, at 100 and 200 ms, so only the first has fired here.
    clock.advance(std::chrono::milliseconds(199));
    EXPECT_DOUBLE_EQ(progress.fractionCompleted(), 0.5);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(progress.fractionCompleted(), 1.0);
    // The child stands for 1 of the parent's 2 units, so a finished child gives one half.
    EXPECT_DOUBLE_EQ(parent.fractionCompleted(), 0.5);
}
