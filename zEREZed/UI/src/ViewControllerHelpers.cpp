/*
 * Queues dismissals on the application object's thread and supplies the answers that navigation
 * and alert controllers give about status bar, orientation and rotation. The navigation answers
 * are looked up on each call, so they follow whichever controller is visible at that moment. They
 * reach the controllers only through the handlers set by `installControllerAnswers`.
 */
#include <zEREZed/ViewControllerHelpers.h>

#include <QCoreApplication>

namespace zEREZed {

using Platform::UIAlertController;
using Platform::UIInterfaceOrientationMask;
using Platform::UINavigationController;
using Platform::UIStatusBarStyle;

void dismiss(Platform::UIViewController& viewController, std::function<void()> completion) {
    // Taken on the calling thread, before anything is queued, so a controller without a shared
    // owner throws here to the caller.
    auto controller = viewController.shared_from_this();
    // A queued connection posts the call even when the caller is already on the application's
    // thread, so no dismissal starts inside the caller's own stack.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [controller = std::move(controller), completion = std::move(completion)] {
            controller->dismiss(true, completion);
        },
        Qt::QueuedConnection);
}

void dismiss(Platform::UIViewController& viewController) {
    // The empty function selects the two-argument overload; without it this would call itself.
    dismiss(viewController, {});
}

UIStatusBarStyle preferredStatusBarStyle(const UINavigationController& navigationController) {
    // Null for a navigation controller with nothing in it, hence the fallback here and in the two
    // functions below.
    const auto visible = navigationController.visibleViewController();
    return visible ? visible->preferredStatusBarStyle() : UIStatusBarStyle::default_;
}

UIInterfaceOrientationMask supportedInterfaceOrientations(const UINavigationController& navigationController) {
    const auto visible = navigationController.visibleViewController();
    return visible ? visible->supportedInterfaceOrientations() : UIInterfaceOrientationMask::portrait;
}

bool shouldAutorotate(const UINavigationController& navigationController) {
    const auto visible = navigationController.visibleViewController();
    return visible ? visible->shouldAutorotate() : false;
}

UIInterfaceOrientationMask supportedInterfaceOrientations(const UIAlertController&) {
    return UIInterfaceOrientationMask::portrait;
}

bool shouldAutorotate(const UIAlertController&) {
    return false;
}

void installControllerAnswers() {
    // The lambdas pick the overload by parameter type, as the bare function name would be
    // ambiguous.
    UINavigationController::setAnswers({
        .preferredStatusBarStyle = [](const UINavigationController& n) { return preferredStatusBarStyle(n); },
        .supportedInterfaceOrientations = [](const UINavigationController& n) { return supportedInterfaceOrientations(n); },
        .shouldAutorotate = [](const UINavigationController& n) { return shouldAutorotate(n); },
    });
    UIAlertController::setAnswers({
        .preferredStatusBarStyle = {},
        .supportedInterfaceOrientations = [](const UIAlertController& a) { return supportedInterfaceOrientations(a); },
        .shouldAutorotate = [](const UIAlertController& a) { return shouldAutorotate(a); },
    });
}

} // namespace zEREZed
