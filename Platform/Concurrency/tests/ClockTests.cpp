/*
 * Checks the virtual time that a `TestClock` puts in place of real time: `Clock::now()` stands
 * still until `advance` moves it, and sleeps, timers and Qt animations come due through that
 * movement. Where a background sleeper must be woken, the test first waits for its timer to be
 * pending, because a sleep begun after the advance would count from the later time.
 */
#include "TestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Error.h>

#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <limits>

using namespace Platform;
using namespace std::chrono_literals;
using Platform::Testing::TestClock;

namespace {

struct ClockActor : GlobalActor<ClockActor> {};

} // namespace

TEST(TestClock, TimeStandsStillUntilAdvancedAndNeverGoesBack) {
    Clock::time_point reached;
    {
        TestClock clock;
        const auto frozen = Clock::now();
        std::this_thread::yield();
        EXPECT_EQ(Clock::now(), frozen);
        clock.advance(2h);
        EXPECT_EQ(Clock::now(), frozen + 2h);
        reached = clock.now();
    }
    // Real time goes on from the virtual time reached, so it may already be later but not earlier.
    EXPECT_GE(Clock::now(), reached);
    // The earlier clock is gone, so it is being made on another actor that is refused here; below,
    // it is having two at once.
    EXPECT_THROW(blockingWait(Task<void>::on(ClockActor::shared(), [] { TestClock clock; })), std::logic_error);
    TestClock first;
    EXPECT_THROW(TestClock(), std::logic_error);
}

TEST(TestClock, SleepsThatNeedNoTimeOrEndOnCancellationNeedNoAdvance) {
    TestClock clock;
    blockingWait(sleep(0.0));
    blockingWait(sleep(-3.0));
    auto endless = Task<void>::detached([] { return sleep(std::numeric_limits<double>::infinity()); });
    auto long_ = Task<void>::detached([] { return sleep(3600.0); });
    // Two tasks sleep but one timer counts: the infinite sleep has no finite deadline.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(std::chrono::hours(24 * 365));
    blockingWait(long_);
    EXPECT_FALSE(endless.isFinished());
    endless.cancel();
    EXPECT_THROW(blockingWait(endless), CancellationError);
}

TEST(TestClock, MainActorTimersFireOnTheMainThreadAtTheirDeadlines) {
    TestClock clock;
    const auto start = Clock::now();
    std::vector<Clock::duration> ticks;
    std::vector<Clock::duration> once;
    bool onMain = true;
    Timer repeating;
    repeating.start(100ms, [&] {
        onMain = onMain && MainExecutor::isMainThread();
        ticks.push_back(Clock::now() - start);
    }, Timer::Mode::repeating);
    Timer single;
    single.start(150ms, [&] { once.push_back(Clock::now() - start); });
    Timer stopped;
    // The -1 ms is a marker that would show up in `once` if the stopped timer fired.
    stopped.start(50ms, [&] { once.push_back(-1ms); });
    stopped.stop();
    Timer::singleShot(250ms, [&] { once.push_back(Clock::now() - start); });
    EXPECT_TRUE(repeating.isActive());

    clock.advance(350ms);
    EXPECT_TRUE(onMain);
    // The fourth tick would be due at 400 ms, beyond the 350 ms reached.
    EXPECT_EQ(ticks, (std::vector<Clock::duration>{100ms, 200ms, 300ms}));
    EXPECT_EQ(once, (std::vector<Clock::duration>{150ms, 250ms}));
    EXPECT_FALSE(single.isActive());

    // A restart counts from now; a stopped timer never fires again.
    single.start(100ms, [&] { once.push_back(Clock::now() - start); });
    repeating.stop();
    clock.advance(1s);
    EXPECT_EQ(ticks.size(), 3u);
    // The restart was made at 350 ms, so it fires at 350 + 100 = 450 ms.
    EXPECT_EQ(once, (std::vector<Clock::duration>{150ms, 250ms, 450ms}));
}

TEST(TestClock, QtAnimationsRunOnTheTestClock) {
    TestClock clock;
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(100.0);
    animation.setDuration(1000);
    bool finished = false;
    QObject::connect(&animation, &QVariantAnimation::finished, [&] { finished = true; });
    animation.start();
    clock.advance(0ms);
    clock.advance(250ms);
    // 250 of 1000 ms under the default linear easing is a quarter of the way from 0 to 100.
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 25.0);
    EXPECT_FALSE(finished);
    clock.advance(750ms);
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 100.0);
}
