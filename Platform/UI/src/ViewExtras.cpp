// The facts kept beside a widget, and the view functions that read and write them.
#include "ViewExtras.h"

#include "LayoutSolver.h"
#include "MainQueue.h"
#include "TransformEffect.h"

#include <Platform/UI/CALayer.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace Platform {

// Runs the callback of an observation that is still live; invalidate() clears both fields, so an
// ended one is skipped.
struct BoundsObservationAccess {
    static void notify(BoundsObservation& observation) {
        if (observation.m_change && observation.m_view) {
            auto change = observation.m_change; // the closure may end this observation
            change(*observation.m_view);
        }
    }
};

namespace detail {

namespace {
constexpr const char* extrasProperty = "_platformViewExtras";
}

// The extras are a child of their owner and die with it. The property lets of() find them again,
// and the event filter, set on widgets only, drives bounds checks and decoration painting.
ViewExtras::ViewExtras(QObject* owner) : QObject(owner) {
    owner->setProperty(extrasProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    if (owner->isWidgetType()) {
        owner->installEventFilter(this);
    }
}

ViewExtras::~ViewExtras() {
    for (BoundsObservation* observation : observations) {
        observation->invalidate();
    }
    observations.clear();
}

ViewExtras* ViewExtras::of(const QObject* owner, bool create) {
    if (!owner) {
        return nullptr;
    }
    auto* found = qobject_cast<QObject*>(owner->property(extrasProperty).value<QObject*>());
    // Accepts the stored pointer only if it belongs to this very object. The static_cast relies on
    // the constructor being the one writer of this property.
    if (found && found->parent() == owner) {
        return static_cast<ViewExtras*>(found);
    }
    return create ? new ViewExtras(const_cast<QObject*>(owner)) : nullptr;
}

QWidget* ViewExtras::widget() const {
    return qobject_cast<QWidget*>(parent());
}

// Tells observers and lays out subviews when the size differs from the last one seen. A move alone
// returns false: going from (0, 0) to (10, 0) at 100 by 50 leaves lastSize equal.
bool ViewExtras::checkBounds() {
    QWidget* view = widget();
    if (!view || view->size() == lastSize) {
        return false;
    }
    // Stored before the callbacks run, so a nested check at the same size stops at the test above.
    lastSize = view->size();
    if (layer) {
        refreshEffects();
    }
    // Observers may end other observations (or their own): call those still registered.
    const std::vector<BoundsObservation*> current = observations;
    QPointer<QWidget> guard = view;
    for (BoundsObservation* observation : current) {
        // A callback may delete the view, and this object goes with it, so no member may be
        // touched after that.
        if (!guard) {
            return true;
        }
        auto& list = ViewExtras::of(guard)->observations;
        if (std::find(list.begin(), list.end(), observation) != list.end()) {
            BoundsObservationAccess::notify(*observation);
        }
    }
    if (guard) {
        layoutSubviews(guard);
    }
    return true;
}

// Rebuilds the widget's mask and its graphics effect from the layer, the alpha and the
// pass-through flag. Setters of those values call it, and so does checkBounds() when there is a
// layer, because the rounded clip depends on the size.
void ViewExtras::refreshEffects() {
    QWidget* view = widget();
    if (!view) {
        return;
    }
    const QRectF rect(QPointF(0, 0), QSizeF(view->size()));
    QPainterPath clip;
    if (layer && layer->masksToBounds()) {
        clip.addRoundedRect(rect, layer->cornerRadius(), layer->cornerRadius());
    }
    if (layer && layer->mask()) {
        clip = clip.isEmpty() ? layer->mask()->path() : clip.intersected(layer->mask()->path());
    }
    // A plain rectangular clip needs no mask, since Qt already clips child widgets to their
    // parent's rectangle. A non-empty clip also implies a layer, so layer can be used here without
    // a test.
    if (!clip.isEmpty() && (layer->cornerRadius() > 0 || layer->mask())) {
        view->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    } else if (passThrough) {
        // Qt delivers a click to the topmost widget under it: a pass-through view only takes
        // the area of its subviews, so that what lies under the rest gets the click.
        QRegion region;
        for (QObject* child : view->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && widget->isVisibleTo(view)) {
                region += widget->geometry();
            }
        }
        // An empty region would read as no mask, so a view without visible subviews gets one pixel
        // at (-1, -1), outside its own area, and takes no clicks.
        view->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    } else if (!view->mask().isEmpty()) {
        view->clearMask();
    }
    // One graphics effect per widget: a transformed view is drawn through its transform (and
    // faded), else a translucent view fades, an opaque one casts its shadow.
    if (layer && layer->drawsTransform()) {
        // An effect of the right kind is reused and only updated. Otherwise setGraphicsEffect()
        // deletes the old one as it installs the new, so pointers to earlier effects must not be
        // kept.
        auto* effect = dynamic_cast<TransformEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new TransformEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setTransform(layer->localTransform());
        effect->setOpacity(alpha);
    } else if (alpha < 1.0) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
    } else if (layer && layer->shadowColor() && layer->shadowOpacity() > 0) {
        auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsDropShadowEffect(view);
            view->setGraphicsEffect(effect);
        }
        QColor color = *layer->shadowColor();
        // The two opacities multiply: a colour with alpha 0.5 and a shadow opacity of 0.4 gives
        // 0.2.
        color.setAlphaF(color.alphaF() * layer->shadowOpacity());
        effect->setColor(color);
        effect->setBlurRadius(layer->shadowRadius() * 2);
        effect->setOffset(layer->shadowOffset().width(), layer->shadowOffset().height());
    } else if (view->graphicsEffect()) {
        view->setGraphicsEffect(nullptr);
    }
    view->update();
}

bool ViewExtras::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        checkBounds();
        return false;
    case QEvent::Paint: {
        QWidget* view = widget();
        // A widget with nothing to add keeps Qt's normal paint path.
        const bool decorated = backgroundColor.has_value() || (layer && layer->paintsAnything());
        if (!decorated) {
            return false;
        }
        {
            // The inner block ends this painter before the widget paints itself, because a widget
            // can have only one active painter at a time.
            QPainter painter(view);
            if (backgroundColor) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(*backgroundColor);
                const double radius = layer ? layer->cornerRadius() : 0;
                painter.drawRoundedRect(QRectF(view->rect()), radius, radius);
            }
            if (layer) {
                layer->paintBelow(painter);
            }
        }
        // The widget paints its own content between our background and our decorations.
        static_cast<QObject*>(view)->event(event);
        if (layer) {
            QPainter painter(view);
            layer->paintAbove(painter);
        }
        // The widget has already handled the event through the direct call above, which bypasses
        // event filters and so does not come back here. Returning false would paint it a second
        // time, over the decorations.
        return true;
    }
    default:
        return false;
    }
}

// Only the addresses of these constants are used: they are the keys that tell one animated
// property of a view from another.
const char alphaProperty = 0;
const char backgroundColorProperty = 0;

namespace {
const char frameProperty = 0;

// Qt holds back the resize event of a hidden widget until it is shown, so the bounds are checked
// directly. If the event did arrive, lastSize already matches and the second check does nothing.
void setGeometryNow(QWidget* view, const QRect& frame) {
    view->setGeometry(frame);
    if (auto* extras = ViewExtras::of(view, false)) {
        extras->checkBounds();
    }
}
} // namespace

// Passes the old and new rectangles to the animation recorder with a closure that can set values
// in between, then moves the view to its final frame at once. The closure may outlive the view,
// hence the guard.
void applyFrame(QWidget* view, const QRect& frame) {
    const QRect from = view->geometry();
    if (from == frame) {
        return;
    }
    QPointer<QWidget> guard = view;
    recordAnimatableRect(view, &frameProperty, QRectF(from), QRectF(frame), [guard](QRectF rect) {
        if (guard) {
            setGeometryNow(guard, rect.toRect());
        }
    });
    setGeometryNow(view, frame);
}

} // namespace detail

BoundsObservation::BoundsObservation(QWidget* view, Change change) : m_view(view), m_change(std::move(change)) {
    if (view) {
        detail::ViewExtras* extras = detail::ViewExtras::of(view);
        // A negative width means no size was recorded yet. Taking the current one makes the first
        // callback report a real change: a view observed at 100 by 50 stays quiet until it differs
        // from that.
        if (extras->lastSize.width() < 0) {
            extras->lastSize = view->size();
        }
        // The list holds a raw pointer, so the destructor must take it out through invalidate().
        extras->observations.push_back(this);
    }
}

BoundsObservation::~BoundsObservation() {
    invalidate();
}

// Can be called again: m_view is null after the first call, so of() returns null and the list is
// left alone.
void BoundsObservation::invalidate() {
    if (auto* extras = detail::ViewExtras::of(m_view, false)) {
        std::erase(extras->observations, this);
    }
    m_view.clear();
    m_change = nullptr;
}

// The caller's pointer is the only owner; letting it go ends the observation.
std::shared_ptr<BoundsObservation> observeBounds(QWidget* view, BoundsObservation::Change change) {
    return std::make_shared<BoundsObservation>(view, std::move(change));
}

bool translatesAutoresizingMaskIntoConstraints(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    // A view without extras reports true, and reading the value does not create them.
    return !extras || extras->translatesAutoresizing;
}

void setTranslatesAutoresizingMaskIntoConstraints(QWidget* view, bool translates) {
    detail::ViewExtras::of(view)->translatesAutoresizing = translates;
    // The flag concerns how the parent places this view, so the parent is laid out again and not
    // the view itself.
    if (view->parentWidget()) {
        setNeedsLayout(view->parentWidget());
    }
}

UIEdgeInsets safeAreaInsets(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    return extras ? extras->safeAreaInsets : UIEdgeInsets{};
}

void setSafeAreaInsets(QWidget* view, UIEdgeInsets insets) {
    detail::ViewExtras::of(view)->safeAreaInsets = insets;
    setNeedsLayout(view);
}

QRectF frame(const QWidget* view) {
    return QRectF(view->geometry());
}

// Widget geometry is in whole pixels, so the frame is rounded: an x of 10.6 becomes 11.
void setFrame(QWidget* view, const QRectF& frame) {
    detail::applyFrame(view, frame.toRect());
}

QRectF bounds(const QWidget* view) {
    return QRectF(QPointF(0, 0), QSizeF(view->size()));
}

void layoutIfNeeded(QWidget* view) {
    detail::layoutView(view);
}

void setNeedsLayout(QWidget* view) {
    detail::ViewExtras* extras = detail::ViewExtras::of(view);
    extras->needsLayout = true;
    // Several requests before the event loop runs share one posted layout.
    if (extras->layoutPosted) {
        return;
    }
    extras->layoutPosted = true;
    QPointer<QWidget> guard = view;
    // With extras as the context object, Qt drops the call if the view and its extras are
    // destroyed first.
    QTimer::singleShot(0, extras, [guard] {
        if (!guard) {
            return;
        }
        // Cleared before the layout, so a request made during it posts another round instead of
        // being lost.
        detail::ViewExtras::of(guard)->layoutPosted = false;
        detail::layoutSubviews(guard);
    });
}

std::optional<QColor> backgroundColor(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    return extras ? extras->backgroundColor : std::nullopt;
}

void setBackgroundColor(QWidget* view, std::optional<QColor> color) {
    detail::ViewExtras* extras = detail::ViewExtras::of(view);
    QPointer<QWidget> guard = view;
    // Recorded while extras still holds the old colour, and before color is moved from below.
    detail::recordAnimatableColor(view, &detail::backgroundColorProperty, extras->backgroundColor, color,
                                  [guard](std::optional<QColor> value) {
                                      if (guard) {
                                          detail::ViewExtras::of(guard)->backgroundColor = std::move(value);
                                          guard->update();
                                      }
                                  });
    extras->backgroundColor = std::move(color);
    view->update();
}

double alpha(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    return extras ? extras->alpha : 1.0;
}

void setAlpha(QWidget* view, double value) {
    detail::ViewExtras* extras = detail::ViewExtras::of(view);
    const double from = extras->alpha;
    // The end value is clamped before it is recorded, so setting 1.5 animates towards 1.0.
    const double to = std::clamp(value, 0.0, 1.0);
    QPointer<QWidget> guard = view;
    detail::recordAnimatable(view, &detail::alphaProperty, from, to, [guard](double alpha) {
        if (guard) {
            detail::ViewExtras* extras = detail::ViewExtras::of(guard);
            extras->alpha = std::clamp(alpha, 0.0, 1.0); // a spring may swing past the ends
            extras->refreshEffects();
        }
    });
    extras->alpha = to;
    extras->refreshEffects();
}

bool passesTouchesThrough(const QWidget* view) {
    const auto* extras = detail::ViewExtras::of(view, false);
    return extras && extras->passThrough;
}

void setPassesTouchesThrough(QWidget* view, bool passes) {
    detail::ViewExtras* extras = detail::ViewExtras::of(view);
    extras->passThrough = passes;
    extras->refreshEffects();
}

// Finds the deepest view at a point given in the coordinates of view. Hidden, disabled and almost
// transparent views are passed over with everything inside them, and so are points outside the
// rectangle or the mask.
QWidget* hitTest(QWidget* view, QPointF point) {
    if (!view || !view->isVisible() || !view->isEnabled() || alpha(view) < 0.01 ||
        !QRectF(view->rect()).contains(point)) {
        return nullptr;
    }
    if (!view->mask().isEmpty() && !view->mask().contains(point.toPoint())) {
        return nullptr;
    }
    const QObjectList& children = view->children();
    // Later children are stacked above earlier ones, so the search runs backwards to meet the
    // topmost first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow()) {
            continue;
        }
        // Shifts the point into the child's coordinates: (30, 20) in a parent whose child sits at
        // (10, 5) becomes (20, 15).
        QPointF inChild = point - QPointF(child->pos());
        if (const auto* extras = detail::ViewExtras::of(child, false); extras && extras->layer && extras->layer->drawsTransform()) {
            // Where the view is drawn, not where its frame is.
            bool invertible = false;
            const QTransform toChild = extras->layer->effectiveTransform().inverted(&invertible);
            // A transform that cannot be inverted, such as a scale of zero, flattens the view to
            // no area, so nothing in it can be hit.
            if (!invertible) {
                continue;
            }
            inChild = toChild.map(point);
        }
        if (QWidget* hit = hitTest(child, inChild)) {
            return hit;
        }
    }
    // No subview took the point. Null from a pass-through view lets the caller's loop go on to the
    // siblings beneath it.
    return passesTouchesThrough(view) ? nullptr : view;
}

} // namespace Platform
