#pragma once

#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UINavigationController.h>

#include <Platform/Concurrency/Async.h>

#include <functional>
#include <memory>

namespace zEREZed {

class ReaderConfiguration;

/// Schedules on the main queue the animated dismissal of `viewController` (as
/// `Platform::UIViewController::dismiss` does it), then `completion` when the dismissal has
/// finished. Always returns before anything is dismissed; callable from any thread. The
/// scheduled call holds the controller until it has run. Throws `std::bad_weak_ptr` when the
/// controller is not owned by a `std::shared_ptr`.
///
/// Inside a view controller's own members, call it qualified (`zEREZed::dismiss(*this)`):
/// the member `dismiss(animated, completion)` hides it.
void dismiss(Platform::UIViewController& viewController, std::function<void()> completion);
/// The same without a completion: what the reader screens use as their "dismiss" action.
void dismiss(Platform::UIViewController& viewController);

/// Puts the reader screens' close button on the left of `viewController`'s navigation item:
/// a plain bar button with the module bundle's "icon-navbar-close" tinted with the
/// configuration's `tintColor` and kept in its own colours (a bar does not re-tint it); a tap
/// dismisses the controller as `dismiss(viewController)` does. Without the image the button
/// has none. The button holds the controller weakly. Main thread.
void setCloseButton(Platform::UIViewController& viewController, const ReaderConfiguration& configuration);

/// `changes` as one view animation of `duration` seconds (`Platform::animateAsync`); resumes
/// when it has completed, finished or not. What the reader's screens answer to
/// `ReaderContentViewController::animate`. Main thread.
Platform::Async<void> animateChanges(double duration, std::function<void()> changes);

/// What every navigation controller of the program answers: its visible view controller's
/// answer; without one the default style, portrait only and no autorotation. Main thread.
Platform::UIStatusBarStyle preferredStatusBarStyle(const Platform::UINavigationController& navigationController);
Platform::UIInterfaceOrientationMask supportedInterfaceOrientations(const Platform::UINavigationController& navigationController);
bool shouldAutorotate(const Platform::UINavigationController& navigationController);

/// What every alert controller of the program answers: portrait only, no autorotation.
Platform::UIInterfaceOrientationMask supportedInterfaceOrientations(const Platform::UIAlertController& alertController);
bool shouldAutorotate(const Platform::UIAlertController& alertController);

/// Makes every navigation and alert controller of the process give the answers above (the
/// program calls it once at start, before it shows a screen). Main thread; calling it again
/// changes nothing.
void installControllerAnswers();

} // namespace zEREZed
