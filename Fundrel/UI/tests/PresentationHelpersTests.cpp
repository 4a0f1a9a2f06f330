/*
 * Drives view controllers through presentation, dismissal and child containment, and checks the
 * links between them, their views and the number of completion calls. Custom transitions go
 * through a handler attached to the presented controller: it supplies an animator for presenting,
 * and on dismissal it is given that animator back to run in reverse. Timed tests create a
 * TestClock before presenting and advance it by hand, then run the main queue so that queued
 * completions arrive before they are counted. The other tests cover awaiting a transition, page
 * sheets, popovers and swapping child controllers.
 */
#include <Fundrel/PresentationHelpers.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Fundrel;
using namespace std::chrono_literals;
using Platform::UIModalPresentationStyle;
using Platform::UIViewController;

namespace {

// Takes several turns because work handled in one turn may post more for the next. The count is
// fixed, so the loop ends even if events keep coming.
void runMainQueue() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

// The view is shown at a known size, since tests compare geometry and visibility against it.
std::shared_ptr<UIViewController> shownController(QSize size = QSize(800, 600)) {
    auto controller = std::make_shared<UIViewController>();
    controller->view()->resize(size);
    controller->view()->show();
    return controller;
}

/// Fades the presented view in or out over 0.3 seconds.
struct FadeAnimator : Platform::UIViewControllerAnimatedTransitioning {
    // Chooses the direction of the fade. The dismissal closure in fadeHandler clears it on this
    // same object, so one animator serves both ways.
    bool presenting = true;
    int runs = 0;
    double transitionDuration(const Platform::UIViewControllerContextTransitioning*) const override { return 0.3; }
    void animateTransition(const std::shared_ptr<Platform::UIViewControllerContextTransitioning>& context) override {
        ++runs;
        // The view that fades is the incoming one when presenting and the outgoing one when
        // dismissing.
        QWidget* view = (presenting ? context->toViewController() : context->fromViewController())->view();
        if (presenting) {
            // Only an incoming view needs placing in the container; an outgoing one is already
            // there. It starts at alpha 0 so that the animation has something to fade from.
            view->setParent(context->containerView());
            view->setGeometry(context->containerView()->rect());
            view->show();
            Platform::setAlpha(view, 0);
        }
        // Copied so that the animation closure does not depend on the animator, whose flag may
        // change or which may be gone by then.
        const bool in = presenting;
        // The completion closure holds the context by shared pointer, which keeps it alive until
        // completeTransition has reported whether the transition ran through or was cancelled.
        Platform::animate(0.3, [view, in] { Platform::setAlpha(view, in ? 1 : 0); },
                          [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
    }
};

// Builds a handler that fades in with a new animator and fades out with the same one. If
// dismissalSaw is given, it records what each dismissal was handed, and it must outlive the
// handler.
std::shared_ptr<CustomTransitionHandler> fadeHandler(std::vector<Animator>* dismissalSaw = nullptr) {
    return std::make_shared<CustomTransitionHandler>(
        [](const CustomTransitionHandler::PresentationContext&) -> Animator { return std::make_shared<FadeAnimator>(); },
        [dismissalSaw](const CustomTransitionHandler::DismissContext& context) -> Animator {
            if (dismissalSaw) {
                dismissalSaw->push_back(context.currentTransition);
            }
            // The cast gives null for a null or foreign animator. Returning that null leaves the
            // dismissal without a custom animator.
            auto animator = std::dynamic_pointer_cast<FadeAnimator>(context.currentTransition);
            if (animator) {
                animator->presenting = false;
            }
            return animator;
        });
}

} // namespace

TEST(PresentationHelpers, AHandlerWithoutAnimatorLetsThePlatformPresentAndDetachesOnDismissal) {
    auto presenter = shownController();
    auto presented = std::make_shared<UIViewController>();
    std::vector<bool> dismissalGotTransition;
    auto handler = std::make_shared<CustomTransitionHandler>(
        [](const CustomTransitionHandler::PresentationContext&) -> Animator { return nullptr; },
        [&](const CustomTransitionHandler::DismissContext& context) -> Animator {
            dismissalGotTransition.push_back(context.currentTransition != nullptr);
            return nullptr;
        });
    setCustomTransitionHandler(*presented, handler);
    std::weak_ptr<CustomTransitionHandler> alive = handler;
    // Drops the test's own reference, so from here the handler lives only through its association
    // with the presented controller.
    handler.reset();
    EXPECT_FALSE(alive.expired()) << "the association keeps it";
    EXPECT_EQ(presented->modalPresentationStyle(), UIModalPresentationStyle::custom);
    int completions = 0;
    presenter->present(presented, true, [&] { ++completions; });
    EXPECT_EQ(customTransitionHandler(*presented)->currentTransition(), nullptr);
    EXPECT_TRUE(presented->view()->isVisible());
    presenter->dismiss(true, [&] { ++completions; });
    // One entry shows that the dismissal closure was asked once, and false that there was no
    // animator to hand over, as the presentation had returned null.
    EXPECT_EQ(dismissalGotTransition, (std::vector<bool>{false}));
    EXPECT_EQ(customTransitionHandler(*presented), nullptr);
    EXPECT_EQ(presented->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    // The handler is already detached, but its release is checked after the queue has run, as
    // pending work may still hold a reference.
    runMainQueue();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(completions, 2);
}

TEST(PresentationHelpers, CustomTransitionsAnimateOnTheClockAndCompleteOnce) {
    Platform::Testing::TestClock clock;
    auto presenter = shownController();
    auto presented = std::make_shared<UIViewController>();
    std::vector<Animator> dismissalSaw;
    setCustomTransitionHandler(*presented, fadeHandler(&dismissalSaw));
    int presentations = 0, dismissals = 0, secondDismissals = 0;
    presenter->present(presented, true, [&] { ++presentations; });
    EXPECT_TRUE(presented->isBeingPresented());
    // Half of the 0.3 second fade, so alpha should be near 0.5; the tolerance leaves room for the
    // animation's curve and steps.
    clock.advance(150ms);
    EXPECT_NEAR(Platform::alpha(presented->view()), 0.5, 0.1);
    // 150 + 200 = 350 ms is past the 300 ms duration, so the fade has ended and its completion can
    // be delivered.
    clock.advance(200ms);
    runMainQueue();
    EXPECT_EQ(presentations, 1);
    EXPECT_FALSE(presented->isBeingPresented());
    EXPECT_EQ(presenter->presentedViewController(), presented);

    // A child of a child of the dismissed screen is in a hierarchy being dismissed; the
    // presenter, only covered, is not.
    auto child = std::make_shared<UIViewController>();
    auto grandchild = std::make_shared<UIViewController>();
    presented->addChild(child);
    child->addChild(grandchild);
    EXPECT_FALSE(isHierarchyBeingDismissed(*grandchild));

    presenter->dismiss(true, [&] { ++dismissals; });
    // The second call must not start another transition, which is why the handler is asked for an
    // animator just once below. Its completion still has to be called.
    presenter->dismiss(true, [&] { ++secondDismissals; }); // already on its way
    EXPECT_TRUE(isHierarchyBeingDismissed(*grandchild));
    EXPECT_FALSE(isHierarchyBeingDismissed(*presenter));
    ASSERT_EQ(dismissalSaw.size(), 1u);
    EXPECT_NE(dismissalSaw[0], nullptr) << "the presenting animator is handed on";
    EXPECT_EQ(presenter->presentedViewController(), presented) << "until the transition ends";
    clock.advance(400ms);
    runMainQueue();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(secondDismissals, 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_FALSE(isHierarchyBeingDismissed(*grandchild));
}

TEST(PresentationHelpers, ATransitionWhoseViewsAreGoneStillCompletesOnce) {
    Platform::Testing::TestClock clock;
    auto presenter = shownController();
    auto presented = std::make_shared<UIViewController>();
    setCustomTransitionHandler(*presented, fadeHandler());
    int completions = 0;
    presenter->present(presented, true, [&] { ++completions; });
    clock.advance(100ms);
    // Taken away 100 ms into a 300 ms fade, so the animation loses its view midway. The
    // presentation must still finish, and later clock time must not complete it twice.
    delete presented->view(); // its window took it down
    runMainQueue();
    clock.advance(1s);
    runMainQueue();
    EXPECT_EQ(completions, 1);
    // The presentation link survived the loss of the view, so this dismissal is needed to clear it
    // and brings the count to 2.
    presenter->dismiss(false, [&] { ++completions; });
    clock.advance(1s);
    runMainQueue();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST(PresentationHelpers, AsyncPresentAndDismissReturnOnceDone) {
    auto presenter = shownController();
    auto presented = std::make_shared<UIViewController>();
    auto other = std::make_shared<UIViewController>();
    // On the main actor: the task's captures (views among them) also end on the GUI thread.
    auto flow = Platform::Task<int>::on(Platform::MainActor::shared(), [presenter, presented, other]() -> Platform::Async<int> {
        co_await present(presenter, presented, true);
        const bool linked = presenter->presentedViewController() == presented;
        // The presenter is already showing a controller, so this one is turned down. The await has
        // to resume all the same, or the flow would hang here.
        co_await present(presenter, other, true); // refused: still returns
        // Dismisses through the presented controller itself, not its presenter; the presenter's
        // link must be cleared by the time this resumes.
        co_await dismiss(presented, true);
        co_return linked && presenter->presentedViewController() == nullptr ? 1 : 0;
    });
    EXPECT_EQ(Platform::blockingWait(flow), 1);
}

TEST(PresentationHelpers, PageSheetsComeInANavigationControllerWithACloseButton) {
    auto presenter = shownController();
    auto content = std::make_shared<UIViewController>();
    int completions = 0;
    presentPageSheet(*presenter, content, true, [&] { ++completions; });
    auto navigation = std::dynamic_pointer_cast<Platform::UINavigationController>(presenter->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->topViewController(), content);
    EXPECT_EQ(navigation->modalPresentationStyle(), UIModalPresentationStyle::pageSheet);
    const auto close = content->navigationItem().leftBarButtonItem();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->title(), "Close");
    ASSERT_NE(close->view(), nullptr) << "shown in the bar";
    // The sheet's card is the parent widget of the navigation view. It is centred in the 800 by
    // 600 presenter but narrower than it.
    const QRect card = navigation->view()->parentWidget()->geometry();
    EXPECT_EQ(card.center(), QRect(0, 0, 800, 600).center());
    EXPECT_LT(card.width(), 800);
    close->trigger();
    runMainQueue();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // Still 1 after closing: the completion belongs to the presentation and must not run again for
    // the Close button.
    EXPECT_EQ(completions, 1);

    // Content that is already a navigation controller is presented as it is, with neither a second
    // wrapper nor a Close button.
    auto ownNavigation = Platform::UINavigationController::withRoot(std::make_shared<UIViewController>());
    presentPageSheet(*presenter, ownNavigation, false);
    EXPECT_EQ(presenter->presentedViewController(), ownNavigation);
    EXPECT_EQ(ownNavigation->topViewController()->navigationItem().leftBarButtonItem(), nullptr);
    presenter->dismiss(false);
    runMainQueue();
}

TEST(PresentationHelpers, PopOversStayPopOversWhenForcedAndAClickOutsideDismisses) {
    for (const bool force : {false, true}) {
        // At this width an unforced popover adapts to full screen, while a forced one keeps its
        // card. Both variants run through the same setup.
        auto presenter = shownController(QSize(400, 600)); // compact
        auto anchor = new QWidget(presenter->view());
        anchor->setGeometry(300, 10, 40, 20);
        anchor->show();
        auto content = std::make_shared<UIViewController>();
        content->setPreferredContentSize(QSize(200, 100));
        int completions = 0;
        presentPopOver(*presenter, content, force, Platform::UIPopoverArrowDirection::up, anchor, true,
                       [&] { ++completions; });
        const auto popover = content->popoverPresentationController();
        ASSERT_NE(popover, nullptr);
        EXPECT_EQ(popover->sourceView(), anchor);
        EXPECT_EQ(popover->permittedArrowDirections(), Platform::UIPopoverArrowDirection::up);
        QWidget* parent = content->view()->parentWidget();
        if (!force) {
            EXPECT_EQ(parent, presenter->view()) << "adapted to full screen";
            presenter->dismiss(false, [&] { ++completions; });
        } else {
            ASSERT_EQ(parent->objectName(), "UIPresentationCard");
            EXPECT_EQ(parent->size(), QSize(200, 100));
            // QRect::bottom() is the last row inside, here 10 + 20 - 1 = 29, so the card starts at
            // y = 29 or lower.
            EXPECT_GE(parent->y(), anchor->geometry().bottom()) << "below its anchor";
            QWidget* host = parent->parentWidget();
            // The point lies at the lower left, away from the card near the anchor at the top
            // right. It is sent to the card's host, which has to treat it as a click outside.
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 500), QPointF(10, 500), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(host, &click);
        }
        runMainQueue();
        EXPECT_EQ(presenter->presentedViewController(), nullptr) << force;
        // The unforced run counts its presentation and its explicit dismissal, 2 in all. The click
        // outside has no completion of its own, so the forced run stays at 1.
        EXPECT_EQ(completions, force ? 1 : 2) << force;
    }
}

TEST(PresentationHelpers, ChildHelpersPinAndSwapChildren) {
    auto parent = shownController(QSize(300, 200));
    auto first = std::make_shared<UIViewController>();
    addViewController(*parent, first);
    EXPECT_EQ(first->parent(), parent);
    EXPECT_EQ(first->view()->geometry(), QRect(0, 0, 300, 200));
    parent->view()->resize(400, 250);
    EXPECT_EQ(first->view()->geometry(), QRect(0, 0, 400, 250));

    replace(*parent, first, first); // nothing
    EXPECT_EQ(first->parent(), parent);
    auto second = std::make_shared<UIViewController>();
    // Created after the first child's view, so it is stacked above it. The replacement must take
    // the lower place instead of being added on top.
    auto* cover = new QWidget(parent->view());
    cover->show();
    replace(*parent, first, second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->viewIfLoaded()->parentWidget(), nullptr);
    EXPECT_EQ(second->parent(), parent);
    EXPECT_EQ(parent->view()->children().indexOf(second->view()) < parent->view()->children().indexOf(cover), true)
        << "behind the other subviews";

    auto lonely = std::make_shared<UIViewController>();
    QWidget* view = lonely->view();
    // Gives the view a parent that has nothing to do with the controller hierarchy, to show that
    // the call below does not detach it. Deleting the holder later deletes the view with it.
    auto* holder = new QWidget;
    view->setParent(holder);
    removeViewController(*parent, lonely); // no parent: nothing, not even its view
    EXPECT_EQ(view->parentWidget(), holder);
    delete holder;
    removeViewController(*parent, second);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_TRUE(visibleOnScreen(*parent));
    EXPECT_FALSE(visibleOnScreen(*second));
    // A controller whose view was never asked for counts as not visible.
    EXPECT_FALSE(visibleOnScreen(*std::make_shared<UIViewController>()));
}
