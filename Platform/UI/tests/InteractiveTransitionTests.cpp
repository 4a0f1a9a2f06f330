/*
 * Checks that a percent-driven transition moves a screen in and out as the caller directs, with a
 * test clock instead of real waiting. Screens wires a presenter, a presented controller and the
 * Interactive delegate, which hands out the same animator and interaction object for both
 * directions. A test presents or dismisses, moves the transition with update(), ends it with
 * finish() or cancel(), then advances the clock and runs the main queue before it checks
 * completions. The x position of the presented view serves as the measure of progress.
 */
#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIPercentDrivenInteractiveTransition.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Slides the presented view in from the right over 0.4 s, and out again.
struct SlideAnimator : UIViewControllerAnimatedTransitioning {
    bool presenting = true;
    int completions = 0;
    double transitionDuration(const UIViewControllerContextTransitioning*) const override { return 0.4; }
    // The linear curve makes x proportional to progress: in a container 320 wide, a presentation
    // at 0.5 stands at 160 and a dismissal at 0.75 stands at 240.
    void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
        QWidget* container = context->containerView();
        QWidget* moving = presenting ? context->toViewController()->view() : context->fromViewController()->view();
        const QRectF shown(QPointF(), QSizeF(container->size()));
        const QRectF aside = shown.translated(shown.width(), 0);
        if (presenting) {
            // The parent comes first because the frame is in container coordinates, and because
            // setParent() hides a widget, which is why show() follows.
            moving->setParent(container);
            setFrame(moving, aside);
            moving->show();
        }
        // The changes block borrows locals by reference, so it may run only before this method
        // returns. The completion block can run later: it keeps the context alive by value but
        // holds a bare `this`, so the animator must still exist then.
        animate(transitionDuration(context.get()), 0, UIViewAnimationOptions::curveLinear,
                [&] { setFrame(moving, presenting ? shown : aside); },
                [this, context](bool) {
                    ++completions;
                    context->completeTransition(!context->transitionWasCancelled());
                });
    }
};

// Both directions share one animator, whose `presenting` flag is set when the animation controller
// is asked for. Two transitions must therefore not overlap, or the second would change the
// direction of the first.
struct Interactive : UIViewControllerTransitioningDelegate {
    std::shared_ptr<SlideAnimator> animator = std::make_shared<SlideAnimator>();
    std::shared_ptr<UIPercentDrivenInteractiveTransition> interaction =
        std::make_shared<UIPercentDrivenInteractiveTransition>();
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) override {
        animator->presenting = true;
        return animator;
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(const std::shared_ptr<UIViewController>&) override {
        animator->presenting = false;
        return animator;
    }
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) override {
        return interaction;
    }
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) override {
        return interaction;
    }
};

struct Screens {
    // Declared first, so it exists before the controllers are made and is destroyed after them.
    Testing::TestClock clock;
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<UIViewController> presented = std::make_shared<UIViewController>();
    std::shared_ptr<Interactive> delegate = std::make_shared<Interactive>();
    int completions = 0;

    Screens() {
        QWidget* window = presenter->view();
        // The expected x values in the tests rest on this width of 320.
        window->resize(320, 240);
        window->show();
        presented->setModalPresentationStyle(UIModalPresentationStyle::custom);
        presented->setTransitioningDelegate(delegate);
    }
    double x() const { return presented->view()->geometry().x(); }
};

} // namespace

TEST(InteractiveTransitions, APresentationFollowsThePercentAndFinishesOnTheClock) {
    Screens s;
    s.presenter->present(s.presented, true, [&] { ++s.completions; });
    EXPECT_EQ(s.x(), 320) << "held at its start";
    s.clock.advance(1s);
    EXPECT_EQ(s.x(), 320) << "time alone moves nothing";
    s.delegate->interaction->update(0.5);
    EXPECT_NEAR(s.x(), 160, 1);
    // A lower percent moves the view back: 320 - 0.25 * 320 = 240.
    s.delegate->interaction->update(0.25);
    EXPECT_NEAR(s.x(), 240, 1);
    EXPECT_DOUBLE_EQ(s.delegate->interaction->duration(), 0.4);
    // At 0.25 there is 0.75 of 0.4 s left, or 300 ms. The first 200 ms bring progress to 0.75, x =
    // 80, and the next 200 ms more than cover the rest.
    s.delegate->interaction->finish();
    s.delegate->interaction->update(0.9); // ignored once finished
    s.clock.advance(200ms);
    EXPECT_NEAR(s.x(), 80, 4) << "the rest plays forward at the animator's pace";
    s.clock.advance(200ms);
    UITest::runMainQueue();
    EXPECT_EQ(s.x(), 0);
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(s.delegate->animator->completions, 1);
    EXPECT_EQ(s.presenter->presentedViewController(), s.presented);
}

TEST(InteractiveTransitions, ACancelledPresentationPlaysBackAndLeavesNothingPresented) {
    Screens s;
    s.presenter->present(s.presented, true, [&] { ++s.completions; });
    s.delegate->interaction->update(0.5);
    s.delegate->interaction->cancel();
    s.delegate->interaction->cancel(); // once is enough
    // Playing back from 0.5 takes 200 ms in all, so after 100 ms progress is 0.25 and x is 240.
    s.clock.advance(100ms);
    EXPECT_NEAR(s.x(), 240, 4) << "playing back";
    s.clock.advance(200ms);
    UITest::runMainQueue();
    EXPECT_EQ(s.x(), 320);
    // The caller's completion runs for a cancelled presentation too, and just once despite the
    // second cancel().
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(s.presenter->presentedViewController(), nullptr);
    EXPECT_EQ(s.presented->presentingViewController(), nullptr);
}

TEST(InteractiveTransitions, ADismissalCanBeDrivenAndCancelled) {
    Screens s;
    s.presenter->present(s.presented, true);
    s.delegate->interaction->finish();
    s.clock.advance(1s);
    UITest::runMainQueue();
    // An assertion that stops the test, since the dismissals below need a screen that is fully in
    // place.
    ASSERT_EQ(s.x(), 0);

    s.presented->dismiss(true, [&] { ++s.completions; });
    s.delegate->interaction->update(0.75);
    EXPECT_NEAR(s.x(), 240, 1);
    s.delegate->interaction->cancel();
    s.clock.advance(1s);
    UITest::runMainQueue();
    EXPECT_EQ(s.x(), 0);
    EXPECT_EQ(s.completions, 1);
    EXPECT_EQ(s.presenter->presentedViewController(), s.presented) << "a cancelled dismissal keeps the screen";

    // The same interaction object drives a new dismissal after the cancelled one. At 1.0 no
    // distance is left to play, so 10 ms are enough to end it.
    s.presented->dismiss(true, [&] { ++s.completions; });
    s.delegate->interaction->update(1.0);
    s.delegate->interaction->finish();
    s.clock.advance(10ms);
    UITest::runMainQueue();
    EXPECT_EQ(s.completions, 2);
    EXPECT_EQ(s.presenter->presentedViewController(), nullptr);
}
