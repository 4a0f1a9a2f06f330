/*
 * Checks when controllers make their views, how parents and children are linked, how a class
 * replaces its platform answers, and how observers of the preferred size come and go. Probe counts
 * view loads and records each notice as a string, so a test can compare the order of callbacks.
 * Replaced answers belong to a class and outlast the controllers of a test, so the test that sets
 * them also clears them.
 */
#include "UITestSupport.h"

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UINavigationController.h>

#include <gtest/gtest.h>

using namespace Platform;
using UITest::Probe;

TEST(UIViewController, MakesItsViewOnceOnFirstUse) {
    auto controller = std::make_shared<Probe>();
    // Asking isViewLoaded must not make the view; the first call of view() does.
    EXPECT_FALSE(controller->isViewLoaded());
    QWidget* view = controller->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(controller->loads, 1);
}

TEST(UIViewController, MakesAFreshViewWhenQtDestroyedTheOldOne) {
    auto controller = std::make_shared<Probe>();
    {
        QWidget host;
        // The host now owns the view and deletes it at the end of the block, without the
        // controller being asked. The controller has to notice, or view() would return a dangling
        // pointer; loads reaching 2 shows that viewDidLoad runs again for the new view.
        controller->view()->setParent(&host);
    }
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_NE(controller->view(), nullptr);
    EXPECT_EQ(controller->loads, 2);
}

TEST(UIViewController, ChildrenHoldTheirParentWeakly) {
    auto parent = std::make_shared<UIViewController>();
    auto child = std::make_shared<Probe>();
    parent->addChild(child);
    // addChild sends willMove itself and leaves didMove to the caller. Removal is the other way
    // round: the caller sends willMove(nullptr) and removeFromParent sends didMove(nullptr). The
    // four notices compared below depend on this split.
    child->didMove(parent.get());
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(parent->children(), std::vector<std::shared_ptr<UIViewController>>{child});
    EXPECT_EQ(child->navigationController(), nullptr);

    child->willMove(nullptr);
    child->removeFromParent();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(child->notices, (std::vector<std::string>{"willMove", "didMove", "willMove(null)", "didMove(null)"}));

    parent->addChild(child);
    // This drops the one strong reference to the parent. If the child held its parent strongly,
    // the two would keep each other alive and parent() would still return it.
    parent.reset();
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(UIViewController, RefusesToContainItselfOrAnAncestor) {
    auto grandparent = std::make_shared<UIViewController>();
    auto parent = std::make_shared<UIViewController>();
    grandparent->addChild(parent);
    // A cycle of parents holding their children would never be freed. Each refused call must also
    // leave the list of children untouched, hence the size of 0 at the end.
    EXPECT_THROW(parent->addChild(parent), std::invalid_argument);
    EXPECT_THROW(parent->addChild(grandparent), std::invalid_argument);
    EXPECT_THROW(parent->addChild(nullptr), std::invalid_argument);
    EXPECT_EQ(parent->children().size(), 0u);
}

TEST(UIViewController, AddingAChildTakesItFromItsFormerParent) {
    auto first = std::make_shared<UIViewController>();
    auto second = std::make_shared<UIViewController>();
    auto child = std::make_shared<UIViewController>();
    first->addChild(child);
    // No removeFromParent is needed first: the child leaves the old list as it enters the new one,
    // so it never has two parents.
    second->addChild(child);
    EXPECT_TRUE(first->children().empty());
    EXPECT_EQ(child->parent(), second);
}

TEST(UIViewController, ControllersGiveThePlatformDefaultAnswersUnlessReplaced) {
    const std::shared_ptr<UIViewController> controllers[] = {
        std::make_shared<UIViewController>(),
        std::make_shared<UINavigationController>(),
        std::make_shared<UIAlertController>("Title", "Message", UIAlertController::Style::alert),
    };
    // The navigation and alert controllers give these defaults just while no replacement is set
    // for their class.
    for (const auto& controller : controllers) {
        EXPECT_EQ(controller->preferredStatusBarStyle(), UIStatusBarStyle::default_);
        EXPECT_EQ(controller->supportedInterfaceOrientations(), UIInterfaceOrientationMask::all);
        EXPECT_TRUE(controller->shouldAutorotate());
    }
}

TEST(UIViewController, ReplacedAnswersApplyToEveryInstanceOfTheClass) {
    // An empty function keeps the default for that answer, so navigation controllers still support
    // all orientations while their other two answers change.
    UINavigationController::setAnswers({
        .preferredStatusBarStyle = [](const UINavigationController&) { return UIStatusBarStyle::lightContent; },
        .supportedInterfaceOrientations = {},
        .shouldAutorotate = [](const UINavigationController&) { return false; },
    });
    UIAlertController::setAnswers({
        .preferredStatusBarStyle = {},
        .supportedInterfaceOrientations = [](const UIAlertController&) { return UIInterfaceOrientationMask::portrait; },
        .shouldAutorotate = {},
    });
    auto navigation = std::make_shared<UINavigationController>();
    auto alert = std::make_shared<UIAlertController>("", "", UIAlertController::Style::alert);
    // A plain controller shows that answers set on a derived class do not reach the base class.
    auto plain = std::make_shared<UIViewController>();
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::lightContent);
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMask::all);
    EXPECT_FALSE(navigation->shouldAutorotate());
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMask::portrait);
    EXPECT_TRUE(alert->shouldAutorotate());
    EXPECT_EQ(plain->preferredStatusBarStyle(), UIStatusBarStyle::default_);
    // The existing navigation controller gives the default again afterwards, so answers are looked
    // up when asked for and not fixed at construction. Clearing also keeps them from later tests
    // in the same process.
    UINavigationController::setAnswers({});
    UIAlertController::setAnswers({});
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::default_);
}

TEST(ViewControllers, PreferredContentSizeObservers) {
    auto controller = std::make_shared<Platform::UIViewController>();
    std::vector<QSize> seen;
    // The token keeps the observation alive; once it is reset, the change to 10 by 10 goes unseen.
    // The callback holds seen by reference, so seen is declared first and outlives the token.
    auto token = controller->observePreferredContentSize([&seen](QSize size) { seen.push_back(size); });
    EXPECT_TRUE(seen.empty()) << "not the current value";
    controller->setPreferredContentSize(QSize(300, 200));
    token.reset();
    controller->setPreferredContentSize(QSize(10, 10));
    EXPECT_EQ(seen, (std::vector<QSize>{QSize(300, 200)}));
}
