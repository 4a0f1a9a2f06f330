/*
 * Checks springProgress, which turns a damping ratio, a starting velocity, a duration and a
 * fraction of that duration into progress, where 0 is the start and 1 the target. The first two
 * tests sample the function directly, for its shape, its ends and its starting speed. The last
 * runs a spring animation on a TestClock and compares a widget's frame with the same function, so
 * curve and animation have to agree.
 */
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

TEST(Springs, TheCurveStartsAtZeroEndsExactlyAtOneAndSwingsOnlyBelowCriticalDamping) {
    struct Case {
        double ratio, velocity;
        double at10, at25, at50, at75; // progress at those percentages of the duration
    };
    for (const Case& c : {Case{1.0, 0, 0.1527, 0.5156, 0.8611, 0.9697}, Case{1.0, 1, 0.1652, 0.5267, 0.8650, 0.9706},
                          Case{0.5, 0, 0.5474, 1.1605, 0.9753, 1.0039}, Case{0.5, 1, 0.5572, 1.1610, 0.9751, 1.0040}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << ", velocity " << c.velocity);
        const auto at = [&](double fraction) { return springProgress(c.ratio, c.velocity, 0.25, fraction); };
        EXPECT_EQ(at(0), 0.0);
        EXPECT_EQ(at(1), 1.0) << "exactly the target at the end";
        // Past the end the progress stays at 1, so a late frame cannot move beyond the target.
        EXPECT_EQ(at(1.5), 1.0);
        EXPECT_NEAR(at(0.10), c.at10, 1e-4);
        EXPECT_NEAR(at(0.25), c.at25, 1e-4);
        EXPECT_NEAR(at(0.50), c.at50, 1e-4);
        EXPECT_NEAR(at(0.75), c.at75, 1e-4);
        double previous = 0, highest = 0;
        bool monotone = true;
        // Walks the curve in thousandths to find its peak and any step backwards. Critical damping
        // allows neither overshoot nor reversal; a ratio of 0.5 must show both.
        for (int step = 1; step <= 1000; ++step) {
            const double value = at(step / 1000.0);
            monotone = monotone && value >= previous;
            highest = std::max(highest, value);
            previous = value;
        }
        if (c.ratio == 1.0) {
            EXPECT_TRUE(monotone);
            EXPECT_LE(highest, 1.0);
        } else {
            EXPECT_FALSE(monotone);
            EXPECT_GT(highest, 1.15) << "swings past the target";
        }
    }
}

TEST(Springs, InitialVelocityIsInWholeDistancesPerSecond) {
    // Over a long spring the first hundredth of a second shows the starting speed alone.
    for (const double velocity : {1.0, 3.0, -2.0}) {
        // The fraction 0.001 of 10 seconds is 0.01 seconds. Subtracting the curve without velocity
        // removes the spring's own pull, so a velocity of 3 leaves about 0.03.
        const double extra = springProgress(1.0, velocity, 10, 0.001) - springProgress(1.0, 0, 10, 0.001);
        EXPECT_NEAR(extra / 0.01, velocity, 0.02 * std::abs(velocity)) << velocity;
    }
    EXPECT_EQ(springProgress(0, 0, 0.25, 1), 1.0) << "even an undamped spring ends on its target";
    EXPECT_EQ(springProgress(2.0, 0, 0.25, 1), 1.0);
    // Leaves out both ends, where progress is exactly 0 or 1 and the strict comparison would fail.
    for (int step = 1; step < 100; ++step) {
        const double value = springProgress(2.0, 0, 0.25, step / 100.0);
        ASSERT_TRUE(value > 0 && value < 1) << "over-damped never reaches past the target early: " << step;
    }
}

TEST(Springs, ASpringAnimationMovesFramesPastTheTargetButKeepsAlphaInRange) {
    Testing::TestClock clock;
    QWidget root;
    root.resize(400, 300);
    auto* view = new QWidget(&root);
    setFrame(view, QRectF(0, 0, 100, 100));
    setAlpha(view, 0);
    root.show();
    std::vector<bool> completions;
    animate(1.0, 0, 0.5, 0, UIViewAnimationOptions::beginFromCurrentState, [&] {
        setFrame(view, QRectF(200, 0, 100, 100));
        setAlpha(view, 1);
    }, [&](bool finished) { completions.push_back(finished); });
    clock.advance(250ms);
    EXPECT_NEAR(frame(view).x(), 200 * springProgress(0.5, 0, 1.0, 0.25), 4);
    // An x above 220 means progress above 1.1. Alpha follows the same spring, so without a limit
    // it would exceed 1 here.
    EXPECT_GT(frame(view).x(), 220) << "past the target";
    EXPECT_EQ(alpha(view), 1.0) << "alpha stays within its range";
    // Brings the total to 1050 ms, past the one second duration; the completion then arrives from
    // the main queue.
    clock.advance(800ms);
    UITest::runMainQueue();
    EXPECT_EQ(frame(view), QRectF(200, 0, 100, 100));
    EXPECT_EQ(completions, (std::vector<bool>{true}));
}
