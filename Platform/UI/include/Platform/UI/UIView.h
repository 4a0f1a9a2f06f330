#pragma once

#include <Platform/UI/UIGeometry.h>

#include <QColor>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

namespace Platform {

/// A view is a `QWidget`. What the platform's view adds to it (auto-layout facts, the safe
/// area, bounds observation, a background colour, alpha, hit testing) is kept beside the
/// widget and read and written through these functions. Main thread only.

/// Whether the view's frame is its own (true, the default) or solved from its constraints.
bool translatesAutoresizingMaskIntoConstraints(const QWidget* view);
void setTranslatesAutoresizingMaskIntoConstraints(QWidget* view, bool translates);

/// The insets of the view's safe area. The desktop has no notch or bars over a window: zero
/// unless set (a window or a test sets them).
UIEdgeInsets safeAreaInsets(const QWidget* view);
void setSafeAreaInsets(QWidget* view, UIEdgeInsets insets);

/// The view's frame in its superview's coordinates, and setting it (bounds observers are
/// told at once when the size changes, also for a view not on screen).
QRectF frame(const QWidget* view);
void setFrame(QWidget* view, const QRectF& frame);
/// The view's own rectangle: origin 0, its size.
QRectF bounds(const QWidget* view);

/// Lays the view out now: its own frame when its constraints place it in its superview, then
/// its constrained subviews (and theirs).
void layoutIfNeeded(QWidget* view);
/// Asks for a layout of the view's subviews on the next turn of the main queue.
void setNeedsLayout(QWidget* view);

/// The colour painted under the view's content (none: nothing painted).
std::optional<QColor> backgroundColor(const QWidget* view);
void setBackgroundColor(QWidget* view, std::optional<QColor> color);

/// The view's opacity, 0 to 1 (1 by default); animatable.
double alpha(const QWidget* view);
void setAlpha(QWidget* view, double alpha);

/// Hit testing: the deepest visible, enabled subview under `point` (the view's coordinates)
/// that takes touches; null when the point is outside or only pass-through views are there.
QWidget* hitTest(QWidget* view, QPointF point);
/// A pass-through view lets touches reach what lies under it (its subviews still take them).
bool passesTouchesThrough(const QWidget* view);
void setPassesTouchesThrough(QWidget* view, bool passes);

/// A running observation of a view's bounds: the closure is called with the view after each
/// change of its size, until the observation is invalidated or destroyed. It refers to the
/// view weakly; once the view is gone it calls nothing.
class BoundsObservation {
public:
    using Change = std::function<void(QWidget& view)>;
    BoundsObservation(QWidget* view, Change change);
    ~BoundsObservation();
    BoundsObservation(const BoundsObservation&) = delete;
    BoundsObservation& operator=(const BoundsObservation&) = delete;

    void invalidate();
    bool isValid() const { return m_change != nullptr && !m_view.isNull(); }
    QWidget* view() const { return m_view.data(); }

private:
    friend struct BoundsObservationAccess;
    QPointer<QWidget> m_view;
    Change m_change;
};

/// Starts observing the bounds of `view` (no call for the current bounds).
std::shared_ptr<BoundsObservation> observeBounds(QWidget* view, BoundsObservation::Change change);

} // namespace Platform
