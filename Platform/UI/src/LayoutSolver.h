#pragma once

class QWidget;

namespace Platform::detail {

/// Solves the frames of the constrained subviews of `view` (and, for a view without a
/// superview, its own constrained size), sets them, and goes on into each subview.
void layoutSubviews(QWidget* view);
/// The same, after solving the view's own frame in its superview when constraints place it.
void layoutView(QWidget* view);

} // namespace Platform::detail
