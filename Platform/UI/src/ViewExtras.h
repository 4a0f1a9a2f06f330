#pragma once

#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/UIView.h>

#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Platform {

class CALayer;
class NSLayoutConstraint;
class BoundsObservation;

namespace detail {

/// What the layer keeps beside an object: its associated objects and, for a widget, the view
/// facts the platform's view has and `QWidget` lacks. A child of the object, found through a
/// dynamic property; it goes with its owner.
class ViewExtras : public QObject {
public:
    /// The extras of `owner`, made when `create` and not there yet (else null).
    static ViewExtras* of(const QObject* owner, bool create = true);
    ~ViewExtras() override;

    AssociatedObjects associations;

    // View facts (widgets only).
    bool translatesAutoresizing = true;
    UIEdgeInsets safeAreaInsets;
    std::optional<QColor> backgroundColor;
    double alpha = 1.0;
    bool passThrough = false;
    bool needsLayout = false;
    bool layoutPosted = false;
    /// Active constraints whose first item is this view, in activation order.
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
    std::vector<BoundsObservation*> observations;
    std::unique_ptr<CALayer> layer;
    QSize lastSize{-1, -1};

    /// Tells the bounds observers when the widget's size differs from the last one seen, and
    /// lays out its constrained subviews then.
    bool checkBounds();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ViewExtras(QObject* owner);
    QWidget* widget() const;
    void applyOpacity();
    friend class Platform::CALayer;
public:
    void refreshEffects();
};

/// Sets a frame as the layer does (recorded by an open animation block), and tells the
/// bounds observers when the size changed.
void applyFrame(QWidget* view, const QRect& frame);

} // namespace detail
} // namespace Platform
