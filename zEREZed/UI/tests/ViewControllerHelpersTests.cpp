/*
 * Tests the queued dismissal and the answers of navigation and alert controllers. The dismissal
 * tests first check that nothing has happened, then turn the event loop until the effect shows.
 * The answer tests use screens with fixed answers that can be told apart from the fallbacks. Tests
 * that need the installed answers install them themselves, so they do not depend on the order in
 * which tests run.
 */
#include <zEREZed/ViewControllerHelpers.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace {

// Turns the event loop until `done` holds or 60 seconds have passed. Each pass is limited to 10 ms
// of events so that both conditions are checked again soon, and the final call decides the result
// even when the time has run out.
template <class Predicate>
bool runMainQueueUntil(Predicate done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void runMainQueue() {
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
}

/// A screen with fixed answers.
struct Screen : UIViewController {
    // Orientations and rotation start out different from the fallbacks of an empty navigation
    // controller (portrait, false), so a forwarded answer cannot be mistaken for one.
    UIStatusBarStyle style = UIStatusBarStyle::default_;
    UIInterfaceOrientationMask orientations = UIInterfaceOrientationMask::all;
    bool autorotates = true;

    UIStatusBarStyle preferredStatusBarStyle() const override { return style; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return orientations; }
    bool shouldAutorotate() const override { return autorotates; }
};

// A presenter with a second controller already shown on it, without animation. Both have shared
// owners, which `zEREZed::dismiss` needs.
struct Presentation {
    std::shared_ptr<UIViewController> presenter = std::make_shared<UIViewController>();
    std::shared_ptr<UIViewController> presented = std::make_shared<UIViewController>();
    Presentation() { presenter->present(presented, false); }
};

} // namespace

TEST(ViewControllerHelpers, DismissIsScheduledOnTheMainQueueAndCompletesOnce) {
    Presentation screens;
    int completions = 0;
    zEREZed::dismiss(*screens.presented, [&] { ++completions; });
    EXPECT_EQ(screens.presenter->presentedViewController(), screens.presented);
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(runMainQueueUntil([&] { return completions > 0; }));
    EXPECT_EQ(screens.presenter->presentedViewController(), nullptr);
    EXPECT_EQ(screens.presented->presentingViewController(), nullptr);
    // Further turns give a wrongly repeated completion the chance to show up before the count is
    // checked.
    runMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST(ViewControllerHelpers, DismissWithoutACompletionDismisses) {
    Presentation screens;
    zEREZed::dismiss(*screens.presented);
    EXPECT_EQ(screens.presenter->presentedViewController(), screens.presented);
    // With no completion to wait for, the presenter's own state tells when the dismissal is done.
    EXPECT_TRUE(runMainQueueUntil([&] { return !screens.presenter->presentedViewController(); }));
}

TEST(ViewControllerHelpers, DismissFromAnotherThreadHopsToTheMainThread) {
    Presentation screens;
    QThread* completedOn = nullptr;
    // The captures by reference hold because the worker is joined at once. The main thread
    // processes no events until then, so the completion runs, and writes `completedOn`, only in
    // the wait below.
    std::thread worker([&] { zEREZed::dismiss(*screens.presented, [&] { completedOn = QThread::currentThread(); }); });
    worker.join();
    ASSERT_TRUE(runMainQueueUntil([&] { return completedOn != nullptr; }));
    EXPECT_EQ(completedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(screens.presenter->presentedViewController(), nullptr);
}

TEST(ViewControllerHelpers, NavigationControllersAnswerForTheirVisibleViewController) {
    zEREZed::installControllerAnswers();
    auto allowingAll = std::make_shared<Screen>();
    allowingAll->style = UIStatusBarStyle::lightContent;
    auto navigation = UINavigationController::withRoot(allowingAll);
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::lightContent);
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMask::all);
    EXPECT_TRUE(navigation->shouldAutorotate());

    auto presented = std::make_shared<Screen>();
    presented->orientations = UIInterfaceOrientationMask::landscape;
    presented->autorotates = false;
    // The presented screen is now the visible one. Its style was left at the default, so the
    // change from `lightContent` shows that the answer no longer comes from the root.
    navigation->present(presented, false);
    EXPECT_EQ(navigation->preferredStatusBarStyle(), UIStatusBarStyle::default_);
    EXPECT_EQ(navigation->supportedInterfaceOrientations(), UIInterfaceOrientationMask::landscape);
    // Calls the free function directly, not through the installed handler.
    EXPECT_FALSE(zEREZed::shouldAutorotate(*navigation));
    navigation->dismiss(false);

    // No root and nothing presented, so each answer is the fallback.
    auto empty = std::make_shared<UINavigationController>();
    EXPECT_EQ(empty->preferredStatusBarStyle(), UIStatusBarStyle::default_);
    EXPECT_EQ(empty->supportedInterfaceOrientations(), UIInterfaceOrientationMask::portrait);
    EXPECT_FALSE(empty->shouldAutorotate());
    runMainQueue();
}

TEST(ViewControllerHelpers, AlertControllersAllowPortraitOnlyAndNeverAutorotate) {
    zEREZed::installControllerAnswers();
    const auto alert = std::make_shared<UIAlertController>("Error", "", UIAlertController::Style::alert);
    EXPECT_EQ(alert->supportedInterfaceOrientations(), UIInterfaceOrientationMask::portrait);
    EXPECT_FALSE(alert->shouldAutorotate());
    // No style handler is installed for alerts, so this is the controller's own default.
    EXPECT_EQ(alert->preferredStatusBarStyle(), UIStatusBarStyle::default_);
}
