/*
 * Checks view, layer and transaction animations at chosen instants by advancing a test clock
 * instead of waiting. An animation block sets the final values, the properties return to their
 * starting values, and the clock then moves them forward. Completion callbacks arrive through the
 * main queue, so a test advances the clock past the end and then runs the queue before looking at
 * the result. The enabled switch and the transaction settings are shared state, which the tests
 * leave at their defaults.
 */
#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/CATransaction.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include "UITestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

TEST(Animations, MoveFramesAndAlphaOnTheTestClockAndCompleteOnce) {
    // The clock is not handed to the animation calls; those started while it exists follow it, so
    // it is made before them.
    Testing::TestClock clock;
    QWidget root;
    root.resize(300, 300);
    auto* view = new QWidget(&root);
    view->setGeometry(0, 0, 100, 100);
    root.show();
    std::vector<bool> completions;
    animate(1.0, 0, UIViewAnimationOptions::curveLinear, [&] {
        setFrame(view, QRectF(100, 0, 100, 100));
        setAlpha(view, 0);
    }, [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->geometry().x(), 0) << "put back to where it was";
    EXPECT_EQ(alpha(view), 1.0);
    // Half of the one-second linear run: x is halfway from 0 to 100 and alpha halfway from 1 to 0.
    clock.advance(500ms);
    EXPECT_NEAR(view->geometry().x(), 50, 2);
    EXPECT_NEAR(alpha(view), 0.5, 0.05);
    EXPECT_TRUE(completions.empty());
    // This brings the total to 1100 ms, past the end, so the values below are compared exactly and
    // not within a tolerance.
    clock.advance(600ms);
    UITest::runMainQueue();
    EXPECT_EQ(view->geometry(), QRect(100, 0, 100, 100));
    EXPECT_EQ(alpha(view), 0.0);
    EXPECT_EQ(completions, (std::vector<bool>{true}));
    EXPECT_EQ(runningAnimationCount(), 0);
}

TEST(Animations, BackgroundColoursBlendOnTheTestClock) {
    Testing::TestClock clock;
    QWidget root;
    root.resize(40, 20);
    auto* left = new QWidget(&root);
    left->setGeometry(0, 0, 20, 20);
    auto* right = new QWidget(&root);
    right->setGeometry(20, 0, 20, 20);
    // Gives the left view a colour to blend from. The right one has none, which covers the other
    // starting case.
    setBackgroundColor(left, QColor(0, 0, 0));
    std::vector<bool> completions;
    animate(0.6, 0, UIViewAnimationOptions::curveLinear, [&] {
        setBackgroundColor(left, QColor(200, 100, 0));
        setBackgroundColor(right, QColor(0, 0, 255)); // from none: fades in
    }, [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(backgroundColor(left), QColor(0, 0, 0));
    // 300 of 600 ms is the midpoint, so red goes from 0 to 100 of 200 and green to 50 of 100. On
    // the right, half-opaque blue lets half of the white through, which leaves red at about 128.
    clock.advance(300ms);
    // Reads the colours from a drawing, since the right view's blend with its ground exists only
    // once painted.
    const QImage half = UITest::drawn(&root, QStringLiteral("animation-background-half"));
    EXPECT_NEAR(half.pixelColor(10, 10).red(), 100, 4);
    EXPECT_NEAR(half.pixelColor(10, 10).green(), 50, 4);
    EXPECT_NEAR(half.pixelColor(30, 10).red(), 128, 4) << "half blue over the white ground";
    EXPECT_TRUE(completions.empty()) << "a colour change lasts the duration";
    clock.advance(400ms);
    UITest::runMainQueue();
    EXPECT_EQ(backgroundColor(left), QColor(200, 100, 0));
    EXPECT_EQ(backgroundColor(right), QColor(0, 0, 255));
    EXPECT_EQ(completions, (std::vector<bool>{true}));
}

TEST(Animations, AGoneViewEndsItsAnimationUnfinishedAndUntouched) {
    Testing::TestClock clock;
    auto view = std::make_unique<QWidget>();
    view->resize(100, 100);
    std::vector<bool> completions;
    animate(1.0, [&] { setAlpha(view.get(), 0.2); }, [&](bool finished) { completions.push_back(finished); });
    clock.advance(300ms);
    // The view goes away 300 ms into the run. The animation must then drop it and report false;
    // the long advance afterwards would bring out a late step or a second completion.
    view.reset();
    UITest::runMainQueue();
    clock.advance(2s);
    UITest::runMainQueue();
    EXPECT_EQ(completions, (std::vector<bool>{false}));
    EXPECT_EQ(runningAnimationCount(), 0);
}

TEST(Animations, ALaterAnimationTakesThePropertyOver) {
    Testing::TestClock clock;
    QWidget view;
    view.resize(100, 100);
    std::vector<std::string> log;
    animate(1.0, [&] { setAlpha(&view, 0); }, [&](bool finished) { log.push_back(finished ? "first:done" : "first:cut"); });
    clock.advance(200ms);
    // Targets the same property 200 ms into the first run, so the first one is cut off and
    // completes with false while the new one carries on to its own end.
    animate(1.0, [&] { setAlpha(&view, 1); }, [&](bool finished) { log.push_back(finished ? "second:done" : "second:cut"); });
    UITest::runMainQueue();
    // The second run began at 200 ms and lasts until 1200 ms; the clock now stands at 1300 ms.
    clock.advance(1100ms);
    UITest::runMainQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"first:cut", "second:done"}));
    EXPECT_EQ(alpha(&view), 1.0);
}

TEST(Animations, NothingToAnimateOrDisabledEndsAtOnce) {
    QWidget view;
    // The first round has animations on but a duration of zero, the second a full second with
    // animations off. Both must apply the value at once and still report through the queue, with
    // true.
    for (const bool disabled : {false, true}) {
        setAnimationsEnabled(!disabled);
        int calls = 0;
        bool flag = false;
        animate(disabled ? 1.0 : 0.0, [&] { setAlpha(&view, 0.5); }, [&](bool finished) { ++calls; flag = finished; });
        EXPECT_EQ(alpha(&view), 0.5);
        EXPECT_EQ(calls, 0) << "from the main queue, after the call";
        UITest::runMainQueue();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(flag);
        // Restores a different value, so the next round has a change to make again.
        setAlpha(&view, 1);
    }
    // The switch is global and would otherwise stay off for later tests.
    setAnimationsEnabled(true);
}

TEST(Animations, AwaitedAnimationsResumeWithTheirFlag) {
    Testing::TestClock clock;
    QWidget view;
    view.resize(40, 40);
    auto ring = std::make_shared<CAShapeLayer>();
    QPainterPath circle;
    circle.addEllipse(QRectF(5, 5, 30, 30));
    ring->setPath(circle);
    // Starts the outline undrawn, so that filling it runs from 0 to 1.
    ring->setStrokeEnd(0);
    layer(&view).addSublayer(ring);
    auto task = Task<bool>::on(MainActor::shared(), [ring]() -> Async<bool> {
        co_await MainActor::shared().enter();
        std::function<void()> fill = [ring] { ring->setStrokeEnd(1); };
        co_return co_await animateAsync(0.4, 0.1, UIViewAnimationOptions::curveLinear, fill);
    });
    // The task starts on its own schedule. Advancing the clock before the animation exists would
    // use up time that it never sees, so the test first waits until one is running.
    ASSERT_TRUE(Testing::eventually([] { return runningAnimationCount() == 1; }));
    clock.advance(100ms); // the delay
    // 200 of the 400 ms after the delay, so half of the ring is drawn.
    clock.advance(200ms);
    EXPECT_NEAR(ring->strokeEnd(), 0.5, 0.05);
    clock.advance(300ms);
    // The task's result is the flag a completion callback would have received; true means the
    // animation ran to its end.
    EXPECT_TRUE(blockingWait(task));
    EXPECT_EQ(ring->strokeEnd(), 1.0);
}

TEST(Animations, ShapesSpinAboutTheirAnchorUntilTheAnimationIsRemoved) {
    Testing::TestClock clock;
    QWidget view;
    view.resize(40, 40);
    auto spinner = std::make_shared<CAShapeLayer>();
    QPainterPath arc;
    arc.arcMoveTo(QRectF(5, 5, 30, 30), 0);
    arc.arcTo(QRectF(5, 5, 30, 30), 0, 270);
    spinner->setPath(arc);
    layer(&view).addSublayer(spinner);
    // One full turn from 0 to 2π in one second, repeated without end after a delay of half a
    // second.
    spinner->addAnimation("rotationAnimationKey",
                          {CAShapeLayer::Animation::KeyPath::rotation, 0, 2 * M_PI, 1.0,
                           std::numeric_limits<double>::infinity(), 0.5});
    clock.advance(500ms); // the delay
    EXPECT_EQ(spinner->rotation(), 0);
    // A quarter of the one-second turn, hence π/2.
    clock.advance(250ms);
    EXPECT_NEAR(spinner->rotation(), M_PI / 2, 0.1);
    clock.advance(1000ms);
    EXPECT_NEAR(spinner->rotation(), M_PI / 2, 0.1) << "a turn later, at the same place";
    spinner->removeAnimation("rotationAnimationKey");
    EXPECT_FALSE(spinner->hasAnimation("rotationAnimationKey"));
    // Takes whatever angle remains after the removal; the check is that it no longer changes, not
    // what it is.
    const double stopped = spinner->rotation();
    clock.advance(300ms);
    EXPECT_EQ(spinner->rotation(), stopped);
}

TEST(Animations, TransactionsNestAndTheImplicitOneEndsWithTheTurn) {
    EXPECT_EQ(CATransaction::animationDuration(), CATransaction::defaultAnimationDuration);
    CATransaction::begin();
    CATransaction::setAnimationDuration(0.2);
    CATransaction::setAnimationTimingFunction(QEasingCurve::InOutQuad);
    // Opened without settings of its own, so the 0.2 read next can only come from the enclosing
    // transaction. The change to 1 must vanish with the inner commit.
    CATransaction::begin();
    EXPECT_EQ(CATransaction::animationDuration(), 0.2) << "an inner transaction starts from the outer one";
    CATransaction::setAnimationDuration(1);
    CATransaction::commit();
    EXPECT_EQ(CATransaction::animationDuration(), 0.2);
    EXPECT_EQ(CATransaction::animationTimingFunction().type(), QEasingCurve::InOutQuad);
    CATransaction::commit();
    EXPECT_EQ(CATransaction::animationDuration(), CATransaction::defaultAnimationDuration);
    EXPECT_EQ(CATransaction::animationTimingFunction().type(), QEasingCurve::Linear);

    // Set outside any begin and commit, so it belongs to the implicit transaction, which lasts
    // until the main queue has run.
    CATransaction::setAnimationDuration(0.5);
    EXPECT_EQ(CATransaction::animationDuration(), 0.5);
    UITest::runMainQueue();
    EXPECT_EQ(CATransaction::animationDuration(), CATransaction::defaultAnimationDuration);
}
