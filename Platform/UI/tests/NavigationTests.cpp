/*
 * Checks how a navigation controller manages its stack, its containment and appearance notices,
 * and the contents of its bar. The tests change the stack or a controller's navigation item, then
 * read the result back through the controllers, the widget tree or the drawn pixels. Probe
 * controllers record the notices they receive, so that order and number can be compared. Checks of
 * visibility, button positions or pixels first show the controller as a window, and those of
 * positions and widths also deliver the pending layout requests.
 */
#include "UITestSupport.h"

#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Platform;
using UITest::Probe;
using Stack = std::vector<std::shared_ptr<UIViewController>>;

namespace {

// Reads the first label found anywhere below the bar, and needs one to exist, since the result of
// findChild() is used without a null check.
QString barTitle(UINavigationController& navigation) {
    return navigation.navigationBar()->findChild<QLabel*>()->text();
}

// Asks only for a view that is already loaded, so the check itself does not create one. It tests
// parentage, not visibility: a hidden view inside the navigation view still counts.
bool showsViewOf(UINavigationController& navigation, UIViewController& controller) {
    return controller.isViewLoaded() && navigation.view()->isAncestorOf(controller.viewIfLoaded());
}

} // namespace

TEST(UINavigationController, PushesAndPopsOverItsRoot) {
    auto root = std::make_shared<Probe>();
    root->setTitle("Library");
    auto navigation = UINavigationController::withRoot(root);
    UITest::showAsWindow(*navigation);
    EXPECT_EQ(root->navigationController(), navigation);
    EXPECT_EQ(barTitle(*navigation), "Library");
    EXPECT_EQ(root->appearances, 1);

    auto detail = std::make_shared<Probe>();
    detail->setTitle("Book");
    navigation->pushViewController(detail, true);
    EXPECT_EQ(navigation->viewControllers(), (Stack{root, detail}));
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_EQ(detail->parent(), navigation);
    EXPECT_EQ(barTitle(*navigation), "Book");
    EXPECT_TRUE(showsViewOf(*navigation, *detail));
    EXPECT_FALSE(showsViewOf(*navigation, *root));
    EXPECT_EQ(root->disappearances, 1);
    // The move notices enclose the appearance notices: the controller hears willMove before its
    // view appears and didMove after it. The list is read straight after the animated push, with
    // no wait in between.
    EXPECT_EQ(detail->notices, (std::vector<std::string>{"willMove", "willAppear", "didAppear", "didMove"}));

    // A title changed while its controller is on top must reach the bar without another push.
    detail->setTitle("Chapter 1");
    EXPECT_EQ(barTitle(*navigation), "Chapter 1");

    EXPECT_EQ(navigation->popViewController(true), detail);
    EXPECT_EQ(detail->parent(), nullptr);
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_TRUE(showsViewOf(*navigation, *root));
    EXPECT_EQ(root->appearances, 2);
    EXPECT_EQ(detail->disappearances, 1);

    // The root cannot be popped: the call returns null and the stack keeps its one entry.
    EXPECT_EQ(navigation->popViewController(true), nullptr);
    EXPECT_EQ(navigation->viewControllers(), Stack{root});
}

TEST(UINavigationController, ReplacesItsStackKeepingTheControllersThatStay) {
    auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>();
    auto navigation = std::make_shared<UINavigationController>();
    EXPECT_EQ(navigation->topViewController(), nullptr);
    navigation->setViewControllers({a, b}, false);
    // Called for its effect: it makes the view, so the next replacement works on a loaded
    // hierarchy while the first one was set before any view was asked for.
    navigation->view();
    navigation->setViewControllers({b, c}, false);
    EXPECT_EQ(navigation->viewControllers(), (Stack{b, c}));
    EXPECT_EQ(a->parent(), nullptr);
    // b is in both stacks, so it hears of only one move, the one into the first stack. No
    // appearance notices are listed, as no window is shown here.
    EXPECT_EQ(b->notices, (std::vector<std::string>{"willMove", "didMove"}));
    // a is dropped by the new stack, so its last notice tells it that it has no parent.
    EXPECT_EQ(a->notices.back(), "didMove(null)");
    EXPECT_TRUE(showsViewOf(*navigation, *c));
    EXPECT_FALSE(showsViewOf(*navigation, *b));
}

TEST(UINavigationController, RefusesEntriesThatCannotBeOnTheStackAndKeepsItsStack) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    auto free = std::make_shared<UIViewController>();
    auto containedElsewhere = std::make_shared<UIViewController>();
    auto otherParent = std::make_shared<UIViewController>();
    otherParent->addChild(containedElsewhere);
    auto presented = std::make_shared<UIViewController>();
    otherParent->present(presented, false);

    // One reason for refusal each, in order: a null entry, the same controller twice, a navigation
    // controller inside another, a child of another parent, and a controller that is being
    // presented.
    const Stack refusedStacks[] = {
        {root, nullptr},
        {free, free},
        {root, std::make_shared<UINavigationController>()},
        {containedElsewhere},
        {presented},
    };
    for (const auto& stack : refusedStacks) {
        EXPECT_THROW(navigation->setViewControllers(stack, false), std::invalid_argument);
    }
    // Refused because root is already on the stack; pushing it again would make a duplicate.
    EXPECT_THROW(navigation->pushViewController(root, false), std::invalid_argument);
    EXPECT_THROW(navigation->pushViewController(containedElsewhere, false), std::invalid_argument);
    EXPECT_EQ(navigation->viewControllers(), Stack{root});
    // The stack {free, free} must be refused before its first entry is adopted, or free would be
    // left with a parent.
    EXPECT_EQ(free->parent(), nullptr);
    otherParent->dismiss(false);
}

TEST(UINavigationController, TheVisibleControllerIsThePresentedOneElseTheTop) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    EXPECT_EQ(navigation->visibleViewController(), root);
    auto sheet = std::make_shared<UIViewController>();
    root->present(sheet, false);
    EXPECT_EQ(navigation->visibleViewController(), sheet);
    // The sheet was presented by root, yet dismissing through the navigation controller that
    // contains root closes it as well.
    navigation->dismiss(false);
    EXPECT_EQ(navigation->visibleViewController(), root);
}

TEST(UINavigationController, KeepsTheNavigationBarHiddenStateBeforeAndAfterItsViewIsMade) {
    auto navigation = UINavigationController::withRoot(std::make_shared<UIViewController>());
    navigation->setNavigationBarHidden(true, false);
    UITest::showAsWindow(*navigation);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // isVisible() is also false for a bar whose window is not shown, so the window has to be shown
    // first for this check to mean anything.
    EXPECT_FALSE(navigation->navigationBar()->isVisible());
    navigation->setNavigationBarHidden(false, true);
    EXPECT_TRUE(navigation->navigationBar()->isVisible());
}

TEST(UINavigationController, ShowsEveryLeftButtonInOrderAndASingleOneReplacesThem) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    UITest::showAsWindow(*navigation);
    auto first = std::make_shared<UIBarButtonItem>("Close", UIBarButtonItem::Style::plain, [] {});
    auto second = std::make_shared<UIBarButtonItem>("Contents", UIBarButtonItem::Style::plain, [] {});
    root->navigationItem().setLeftBarButtonItems({first, second});
    EXPECT_EQ(root->navigationItem().leftBarButtonItem(), first);
    // The buttons come from the items: setting the list on a controller that is on screen must
    // give each item its view. The test stops here without them, since the position check
    // dereferences both.
    ASSERT_NE(first->view(), nullptr);
    ASSERT_NE(second->view(), nullptr);
    // Qt posts layout work as events, so positions are settled only once these are delivered. The
    // second call takes the layout requests still queued for any object.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Both origins are mapped into the navigation view, so they compare correctly even if the
    // buttons have different parents.
    EXPECT_LT(first->view()->mapTo(navigation->view(), QPoint()).x(), second->view()->mapTo(navigation->view(), QPoint()).x());

    // Null empties the list instead of leaving one null entry in it.
    root->navigationItem().setLeftBarButtonItem(nullptr);
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems().empty());
    root->navigationItem().setLeftBarButtonItem(second);
    EXPECT_EQ(root->navigationItem().leftBarButtonItems().size(), 1u);
}

TEST(UINavigationController, RightButtonsRunFromTheEdgeInwards) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    UITest::showAsWindow(*navigation);
    auto share = std::make_shared<UIBarButtonItem>("Share", UIBarButtonItem::Style::plain, [] {});
    auto fonts = std::make_shared<UIBarButtonItem>("Fonts", UIBarButtonItem::Style::plain, [] {});
    root->navigationItem().setRightBarButtonItems({share, fonts});
    ASSERT_NE(share->view(), nullptr);
    ASSERT_NE(fonts->view(), nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The first item is the outermost: nearest the right edge.
    EXPECT_GT(share->view()->mapTo(navigation->view(), QPoint()).x(), fonts->view()->mapTo(navigation->view(), QPoint()).x());

    // A width given to an item is its button's; none leaves the natural width.
    fonts->setWidth(70);
    // The list is set again after the width changes, so the bar takes an item that already carries
    // its width.
    root->navigationItem().setRightBarButtonItems({share, fonts});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(fonts->view()->width(), 70);
    EXPECT_NE(share->view()->width(), 70);
}

TEST(UINavigationController, ATopScreenMayAskForTheBarWhileTheNavigationMakesItsView) {
    // The top screen's view is made while its navigation controller makes its own; a screen
    // that styles the bar from its `viewDidLoad` gets the bar of that one view.
    struct StylesTheBar : Probe {
        // A QPointer turns null when its widget is destroyed, so the later check on it proves that
        // the bar styled during loading still exists.
        QPointer<QWidget> bar;
        bool navigationLoaded = false;
        void viewDidLoad() override {
            Probe::viewDidLoad();
            // Used without a null check: the parent link must already be in place when the top
            // screen loads its view.
            const auto navigation = navigationController();
            // Must already be true here; otherwise asking for the bar could start making the
            // navigation view a second time.
            navigationLoaded = navigation->isViewLoaded();
            bar = navigation->navigationBar();
            UINavigationBarAppearance appearance;
            appearance.backgroundColor = QColor(Qt::darkRed);
            navigation->setStandardAppearance(appearance);
        }
    };
    auto top = std::make_shared<StylesTheBar>();
    top->setTitle("Library");
    auto navigation = UINavigationController::withRoot(top);
    // This one call loads both views, the navigation controller's and, inside it, the top
    // screen's.
    QWidget* view = navigation->view();
    // A single load shows that the nested request for the bar did not make the view again.
    EXPECT_EQ(top->loads, 1);
    EXPECT_TRUE(top->navigationLoaded);
    ASSERT_TRUE(top->bar);
    EXPECT_EQ(top->bar, navigation->navigationBar());
    EXPECT_TRUE(view->isAncestorOf(top->bar));
    EXPECT_TRUE(showsViewOf(*navigation, *top));
    EXPECT_EQ(barTitle(*navigation), "Library");
    EXPECT_EQ(backgroundColor(top->bar), std::optional<QColor>(QColor(Qt::darkRed)));
    UITest::showAsWindow(*navigation);
    // The stored appearance was checked above; this checks the pixels. The point (4, 4) lies by
    // the top left corner of the bar, clear of the title.
    const QImage drawn = UITest::drawn(view, QStringLiteral("navigation-bar-styled-while-loading"));
    EXPECT_EQ(drawn.pixelColor(4, 4), QColor(Qt::darkRed)) << "the bar on screen is the styled one";
}
