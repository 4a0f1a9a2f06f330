/*
 * Exercises how view controllers present and dismiss one another, and what Qt shows on screen as a
 * result. Links between presenter and presented change during the call, while completions wait for
 * the main queue, so the tests check the links first, then call runMainQueue and look at the
 * counters. Controllers are held by shared pointers, and dropping the test's own pointers shows
 * what a presentation keeps alive. The later tests look at the widgets: parent, size, visibility
 * and the appearance notices recorded by Probe.
 */
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Platform;
using UITest::Probe;
using UITest::runMainQueue;

TEST(Presentation, LinksBothControllersAndCompletesFromTheMainQueue) {
    auto presenter = std::make_shared<UIViewController>();
    auto presented = std::make_shared<UIViewController>();
    int completions = 0;
    // The block writes to a local by reference, so the main queue has to run before the test
    // returns.
    presenter->present(presented, true, [&] { ++completions; });
    EXPECT_EQ(presenter->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), presenter);
    EXPECT_EQ(presenter->presentingViewController(), nullptr);
    EXPECT_EQ(completions, 0);
    runMainQueue();
    EXPECT_EQ(completions, 1);
    presenter->dismiss(false);
}

// A contained controller hands the presentation to its container, which becomes the presenter.
// Asking the child gives the container's answer, so both report the same presented controller.
TEST(Presentation, AChildPresentsFromItsRootAndAnswersThroughIt) {
    auto container = std::make_shared<UIViewController>();
    auto child = std::make_shared<UIViewController>();
    container->addChild(child);
    auto presented = std::make_shared<UIViewController>();
    child->present(presented, false);
    EXPECT_EQ(container->presentedViewController(), presented);
    EXPECT_EQ(child->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), container);

    // The lookup works on the other side too: a child of the presented controller finds the
    // presenter through its parent.
    auto grandchild = std::make_shared<UIViewController>();
    presented->addChild(grandchild);
    EXPECT_EQ(grandchild->presentingViewController(), container);
    container->dismiss(false);
}

TEST(Presentation, DismissalFromEitherSideClearsTheLinksAndCompletesOnce) {
    for (const bool fromPresented : {false, true}) {
        auto presenter = std::make_shared<UIViewController>();
        auto presented = std::make_shared<UIViewController>();
        presenter->present(presented, false);
        // Declared inside the loop so that each pass counts from zero; the queue is drained before
        // the variable goes out of scope.
        int completions = 0;
        (fromPresented ? presented : presenter)->dismiss(true, [&] { ++completions; });
        // Both links are gone before the queue runs, even though the dismissal is animated.
        EXPECT_EQ(presenter->presentedViewController(), nullptr) << fromPresented;
        EXPECT_EQ(presented->presentingViewController(), nullptr) << fromPresented;
        EXPECT_EQ(completions, 0) << fromPresented;
        runMainQueue();
        EXPECT_EQ(completions, 1) << fromPresented;
    }
}

TEST(Presentation, DismissingTheFirstPresenterTakesDownTheWholeChainAfterTheCompletion) {
    auto root = std::make_shared<UIViewController>();
    auto middle = std::make_shared<UIViewController>();
    auto top = std::make_shared<UIViewController>();
    root->present(middle, false);
    middle->present(top, false);
    // With the local shared pointers reset, only the presentation keeps middle and top alive, and
    // the weak pointers show when it lets go.
    std::weak_ptr<UIViewController> middleAlive = middle, topAlive = top;
    middle.reset();
    top.reset();

    bool aliveAtCompletion = false;
    // The block looks only at weak pointers, so it does not itself prolong the lives it measures.
    // Both controllers must still exist while it runs and be gone once the queue is drained.
    root->dismiss(true, [&] { aliveAtCompletion = !middleAlive.expired() && !topAlive.expired(); });
    EXPECT_EQ(root->presentedViewController(), nullptr);
    runMainQueue();
    EXPECT_TRUE(aliveAtCompletion);
    EXPECT_TRUE(middleAlive.expired());
    EXPECT_TRUE(topAlive.expired());
}

TEST(Presentation, PresentingWhatCannotBePresentedIsIgnoredWithAWarningButCompletes) {
    auto presenter = std::make_shared<UIViewController>();
    auto first = std::make_shared<UIViewController>();
    presenter->present(first, false);
    auto contained = std::make_shared<UIViewController>();
    auto container = std::make_shared<UIViewController>();
    container->addChild(contained);
    auto other = std::make_shared<UIViewController>();

    // One refused presentation: `from` tries to present `what`.
    struct Case {
        std::shared_ptr<UIViewController> from, what;
    };
    const Case cases[] = {
        {presenter, other},  // already presenting
        {other, first},      // already presented
        {other, contained},  // contained in another controller
        {other, other},      // itself
    };
    for (const auto& [from, what] : cases) {
        UITest::WarningCapture warnings;
        // The message list is shared between captures, so it is emptied for the count below to
        // cover one case alone.
        UITest::WarningCapture::messages().clear();
        int completions = 0;
        from->present(what, false, [&] { ++completions; });
        runMainQueue();
        EXPECT_EQ(completions, 1) << "so that an awaiting caller ends";
        // Stops here on a wrong count, because front() on an empty list is undefined.
        ASSERT_EQ(UITest::WarningCapture::messages().size(), 1);
        EXPECT_TRUE(UITest::WarningCapture::messages().front().startsWith("Attempt to present"));
    }
    // The refusals left the first presentation as it was and gave the other controllers no links.
    EXPECT_EQ(presenter->presentedViewController(), first);
    EXPECT_EQ(first->presentingViewController(), presenter);
    EXPECT_EQ(contained->presentingViewController(), nullptr);
    EXPECT_EQ(other->presentedViewController(), nullptr);
    // Null throws instead of warning, even though this presenter is still busy presenting `first`.
    EXPECT_THROW(presenter->present(nullptr, false), std::invalid_argument);
    presenter->dismiss(false);
}

TEST(Presentation, DismissingWithNothingPresentedStillCompletes) {
    auto controller = std::make_shared<UIViewController>();
    int completions = 0;
    controller->dismiss(true, [&] { ++completions; });
    // A dismissal without a completion has to be accepted as well; the count stays at 1.
    controller->dismiss(true);
    runMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST(Presentation, APresentedViewCoversThePresentersWindowAndFollowsItsSize) {
    auto presenter = std::make_shared<UIViewController>();
    QWidget* window = UITest::showAsWindow(*presenter);
    auto presented = std::make_shared<Probe>();
    presenter->present(presented, true);
    QWidget* view = presented->view();
    EXPECT_EQ(view->parentWidget(), window);
    EXPECT_TRUE(view->isVisible());
    // The view is a child of the window, so its geometry and the window's rect are in the same
    // coordinates.
    EXPECT_EQ(view->geometry(), window->rect());
    EXPECT_EQ(presented->notices, (std::vector<std::string>{"willAppear", "didAppear"}));

    window->resize(500, 400);
    EXPECT_EQ(view->geometry(), window->rect());

    presented->dismiss(true);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->parentWidget(), nullptr);
    EXPECT_EQ(presented->disappearances, 1);
    // The view was last 500 by 400. Were it still following the window, it would now be 200 by 100
    // and match.
    window->resize(200, 100);
    EXPECT_NE(view->geometry(), window->rect());
}

// A screen that lays itself out when its view loads, from the view's size, lays itself out
// for the window it is presented in; a view its controller sized itself keeps its size.
TEST(Presentation, AViewLoadedForAPresentationStartsAsLargeAsTheWindow) {
    // Records the view's size at the moment viewDidLoad runs, since a size read after present
    // could not tell whether it was set before or after loading.
    struct SizeAtLoad : UIViewController {
        explicit SizeAtLoad(std::optional<QSize> own) : own(own) {}
        std::unique_ptr<QWidget> loadView() override {
            auto view = std::make_unique<QWidget>();
            if (own) {
                view->resize(*own);
            }
            return view;
        }
        void viewDidLoad() override { loaded = view()->size(); }
        std::optional<QSize> own;
        QSize loaded;
    };
    auto presenter = std::make_shared<UIViewController>();
    UITest::showAsWindow(*presenter)->resize(420, 700);
    // With no size of its own the view loads at 420 by 700, the window's size; with one it stays
    // at 50 by 60.
    for (const std::optional<QSize> own : {std::optional<QSize>(), std::optional<QSize>(QSize(50, 60))}) {
        auto presented = std::make_shared<SizeAtLoad>(own);
        presenter->present(presented, false);
        EXPECT_EQ(presented->loaded, own.value_or(QSize(420, 700)));
        // Frees the presenter for the next pass, which would otherwise be refused as already
        // presenting.
        presenter->dismiss(false);
        runMainQueue();
    }
}

// The presenter is never shown here, so there is no window to cover and the presented view becomes
// a window itself.
TEST(Presentation, WithoutAWindowOnScreenThePresentedViewIsAModalWindowThatDismissesOnClose) {
    auto presenter = std::make_shared<UIViewController>();
    auto presented = std::make_shared<Probe>();
    presented->setTitle("Settings");
    presenter->present(presented, true);
    QWidget* view = presented->view();
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(view->windowTitle(), "Settings");
    EXPECT_EQ(presented->appearances, 1);

    // A further presentation has a window to go into by now, so it lands inside the modal one.
    auto overIt = std::make_shared<Probe>();
    presented->present(overIt, false);
    EXPECT_EQ(overIt->view()->window(), view);

    // Closing the window counts as a dismissal by the presenter: the links go, and the controller
    // presented on top disappears too.
    view->close();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(presented->presentedViewController(), nullptr);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(presented->disappearances, 1);
    EXPECT_EQ(overIt->disappearances, 1);
    runMainQueue();
}

TEST(Presentation, DestroyingAPresenterTakesItsPresentedViewOffTheScreen) {
    auto presenter = std::make_shared<UIViewController>();
    UITest::showAsWindow(*presenter);
    auto presented = std::make_shared<UIViewController>();
    presenter->present(presented, false);
    runMainQueue();
    presenter.reset();
    // A view that had just been created would be hidden as well, so the visibility check means
    // something only if the view was already loaded.
    ASSERT_TRUE(presented->isViewLoaded());
    EXPECT_FALSE(presented->view()->isVisible());
    EXPECT_EQ(presented->presentingViewController(), nullptr);
}
