#pragma once

#include <functional>

class QWidget;

namespace Utilities {

/// Gives `view` a tap action: one tap recognizer of its own (an earlier one made here is
/// replaced, and so is the earlier action), target the view, which runs `action` on each tap.
/// The view takes touches from then on. Returns the view. Main thread only.
QWidget* addTapGesture(QWidget* view, int numberOfTaps, int numberOfTouches, std::function<void()> action);

/// What the installed recognizer calls on its view: runs the view's tap action, if any.
void handleGestureRecognizerTap(QWidget* view);

} // namespace Utilities
