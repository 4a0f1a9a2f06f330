/*
 * Holds what a widget shows beyond its own content (shapes, border, mask, shadow, transform) and
 * gets it redrawn when a value changes. `layer()` makes a widget's CALayer on first use and keeps
 * it in that widget's ViewExtras. Setters store the value, then ask for a plain `update()` where
 * painting inside the view is enough (border, sublayers), or for `refreshEffects()` otherwise. A
 * CAShapeLayer reaches its view through `m_host`, which the CALayer sets on attaching and clears
 * on detaching or in its destructor; without a host, a shape stores values and requests no
 * drawing.
 */
#include <Platform/UI/CALayer.h>

#include "ViewExtras.h"

#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UISlider.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

#include <Platform/Concurrency/Timer.h>

#include <cmath>
#include <QWidget>

#include <algorithm>

namespace Platform {

namespace {
// Passed by address as the key for recorded transform changes, so the value does not matter, only
// that the object is a distinct one.
const char transformProperty = 0;
}

CAShapeLayer::CAShapeLayer() = default;
CAShapeLayer::~CAShapeLayer() = default;

void CAShapeLayer::setRotation(double radians) {
    m_rotation = radians;
    changed();
}

void CAShapeLayer::setAnchorPoint(QPointF point) {
    m_anchorPoint = point;
    changed();
}

namespace {
/// A shape's running animation and the timer that delays its start; both stop with it.
struct ShapeAnimation : QObject {
    QVariantAnimation animation;
    // Declared after the animation so that it is destroyed first: its callback holds a reference
    // to the animation.
    Timer delay;
};
} // namespace

// Replaces whatever runs under the same key. The callbacks capture `this` and the animation by
// plain pointer and reference, which holds because `m_animations` owns them and goes with the
// shape.
void CAShapeLayer::addAnimation(const QString& key, Animation animation) {
    removeAnimation(key);
    auto running = std::make_unique<ShapeAnimation>();
    QVariantAnimation& qt = running->animation;
    qt.setStartValue(animation.from);
    qt.setEndValue(animation.to);
    // Seconds become whole milliseconds, so 0.25 gives 250; a negative duration counts as 0.
    qt.setDuration(int(std::lround(std::max(0.0, animation.duration) * 1000)));
    // An endless repeat is -1 in Qt and must be tested first, as infinity cannot be cast to int.
    // Other counts round up to whole loops of at least one: 2.5 gives 3, and 0 gives 1.
    qt.setLoopCount(std::isinf(animation.repeatCount) ? -1 : std::max(1, int(std::ceil(animation.repeatCount))));
    const auto keyPath = animation.keyPath;
    QObject::connect(&qt, &QVariantAnimation::valueChanged, running.get(), [this, keyPath](const QVariant& value) {
        if (!m_host) {
            return; // no view to draw in: it changes nothing
        }
        const double v = value.toDouble();
        // Writes the members directly. Going through setStrokeStart() or setStrokeEnd() would
        // record each step as a new animatable change.
        switch (keyPath) {
        case Animation::KeyPath::rotation: m_rotation = v; break;
        case Animation::KeyPath::strokeStart: m_strokeStart = std::clamp(v, 0.0, 1.0); break;
        case Animation::KeyPath::strokeEnd: m_strokeEnd = std::clamp(v, 0.0, 1.0); break;
        }
        changed();
    });
    if (animation.delay > 0) {
        // The reference to `qt` outlives this function because the object sits on the heap; moving
        // the unique_ptr below does not move it.
        running->delay.start(std::chrono::nanoseconds(std::llround(animation.delay * 1e9)), [&qt] { qt.start(); });
    } else {
        qt.start();
    }
    m_animations[key] = std::move(running);
}

// Destroying the entry stops the animation and its delay. The property keeps the value last
// written and does not go back to the one before the animation.
void CAShapeLayer::removeAnimation(const QString& key) {
    m_animations.erase(key);
}

// Tells whether an entry exists, not whether it is running: an animation that has finished keeps
// its entry until it is removed or replaced.
bool CAShapeLayer::hasAnimation(const QString& key) const {
    return m_animations.count(key) != 0;
}

void CAShapeLayer::changed() {
    if (!m_host) {
        return;
    }
    // A mask shapes the view's effects rather than being painted as a sublayer, so repainting the
    // view alone would not apply the change.
    if (m_isMask) {
        detail::ViewExtras::of(m_host)->refreshEffects();
    } else {
        m_host->update();
    }
}

void CAShapeLayer::setPath(QPainterPath path) {
    m_path = std::move(path);
    changed();
}
void CAShapeLayer::setFillColor(std::optional<QColor> color) {
    m_fillColor = std::move(color);
    changed();
}
void CAShapeLayer::setStrokeColor(std::optional<QColor> color) {
    m_strokeColor = std::move(color);
    changed();
}
void CAShapeLayer::setLineWidth(double width) {
    m_lineWidth = width;
    changed();
}
void CAShapeLayer::setLineCap(Qt::PenCapStyle cap) {
    m_lineCap = cap;
    changed();
}
namespace {
const char strokeStartProperty = 0;
const char strokeEndProperty = 0;
} // namespace

void CAShapeLayer::setStrokeStart(double value) {
    const double to = std::clamp(value, 0.0, 1.0);
    // Animated with its host view: the shape goes when the view does.
    detail::recordAnimatable(m_host, &strokeStartProperty, m_strokeStart, to, [this, host = m_host](double v) {
        if (host) {
            m_strokeStart = std::clamp(v, 0.0, 1.0); // a spring may swing past the ends
            changed();
        }
    });
    m_strokeStart = to;
    changed();
}
void CAShapeLayer::setStrokeEnd(double value) {
    const double to = std::clamp(value, 0.0, 1.0);
    // Same order as in setStrokeStart(): the old value is handed over before it is replaced. The
    // separate key keeps the two ends apart, so both can be animated together.
    detail::recordAnimatable(m_host, &strokeEndProperty, m_strokeEnd, to, [this, host = m_host](double v) {
        if (host) {
            m_strokeEnd = std::clamp(v, 0.0, 1.0); // a spring may swing past the ends
            changed();
        }
    });
    m_strokeEnd = to;
    changed();
}
void CAShapeLayer::setHidden(bool hidden) {
    m_hidden = hidden;
    changed();
}

// Gives the piece of the path between the two stroke fractions. The full range returns the path
// itself, with its curves exact; a partial range returns a polyline of sampled points.
QPainterPath CAShapeLayer::strokedPart() const {
    if (m_strokeStart <= 0 && m_strokeEnd >= 1) {
        return m_path;
    }
    QPainterPath part;
    // An end at or before the start strokes nothing; the range does not wrap round.
    if (m_strokeEnd <= m_strokeStart || m_path.isEmpty()) {
        return part;
    }
    // Sampled along the length: fine enough for rings and bars at screen sizes.
    constexpr int steps = 240;
    // Both ends are placed exactly and the grid fills in between. From 0.25 to 0.5, `first` is 60,
    // so steps 61 to 119 are added and the last point lies at exactly 0.5.
    const int first = int(m_strokeStart * steps);
    part.moveTo(m_path.pointAtPercent(m_strokeStart));
    for (int step = first + 1; step < steps && double(step) / steps < m_strokeEnd; ++step) {
        part.lineTo(m_path.pointAtPercent(double(step) / steps));
    }
    part.lineTo(m_path.pointAtPercent(m_strokeEnd));
    return part;
}

void CAShapeLayer::paint(QPainter& painter) const {
    if (m_hidden) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Turns about the anchor, given as a fraction of the path's bounding box: (0.5, 0.5) is its
    // centre. The painter applies the last call first, so points move to the origin, turn, and
    // move back.
    if (m_rotation != 0) {
        const QRectF box = m_path.boundingRect();
        const QPointF anchor(box.left() + m_anchorPoint.x() * box.width(), box.top() + m_anchorPoint.y() * box.height());
        painter.translate(anchor);
        painter.rotate(qRadiansToDegrees(m_rotation));
        painter.translate(-anchor);
    }
    if (m_fillColor) {
        painter.fillPath(m_path, *m_fillColor);
    }
    // Only the stroke follows strokeStart and strokeEnd; the fill above covers the whole path.
    if (m_strokeColor && m_lineWidth > 0) {
        QPen pen(*m_strokeColor, m_lineWidth);
        pen.setCapStyle(m_lineCap);
        painter.strokePath(strokedPart(), pen);
    }
    painter.restore();
}

CALayer::CALayer(QWidget* view) : m_view(view) {}

// Shapes are shared and may outlive this layer. Clearing their host keeps them from asking a view
// that no longer shows them to redraw.
CALayer::~CALayer() {
    for (const auto& layer : m_sublayers) {
        layer->m_host.clear();
    }
    if (m_mask) {
        m_mask->m_host.clear();
    }
}

void CALayer::refresh() {
    detail::ViewExtras::of(m_view)->refreshEffects();
}

void CALayer::setCornerRadius(double radius) {
    m_cornerRadius = std::max(0.0, radius);
    refresh();
}
void CALayer::setMasksToBounds(bool masks) {
    m_masksToBounds = masks;
    refresh();
}
// The border is painted by paintAbove() as part of the view, so a repaint is enough here, unlike
// the corner radius, which also needs the effects refreshed.
void CALayer::setBorderWidth(double width) {
    m_borderWidth = std::max(0.0, width);
    m_view->update();
}
void CALayer::setBorderColor(QColor color) {
    m_borderColor = color;
    m_view->update();
}
void CALayer::setShadowColor(std::optional<QColor> color) {
    m_shadowColor = std::move(color);
    refresh();
}
void CALayer::setShadowOffset(QSizeF offset) {
    m_shadowOffset = offset;
    refresh();
}
void CALayer::setShadowOpacity(float opacity) {
    m_shadowOpacity = std::clamp(opacity, 0.0f, 1.0f);
    refresh();
}
void CALayer::setShadowRadius(double radius) {
    m_shadowRadius = radius;
    refresh();
}
void CALayer::setShadowPath(std::optional<QPainterPath> path) {
    m_shadowPath = std::move(path);
    refresh();
}

// The old mask is released before the new one is attached, so a shape still held elsewhere stops
// refreshing this view. This order also lets the same mask be set again: it is detached, then
// attached once more.
void CALayer::setMask(std::shared_ptr<CAShapeLayer> mask) {
    if (m_mask) {
        m_mask->m_host.clear();
        m_mask->m_isMask = false;
    }
    m_mask = std::move(mask);
    if (m_mask) {
        m_mask->m_host = m_view;
        m_mask->m_isMask = true;
    }
    refresh();
}

void CALayer::addSublayer(std::shared_ptr<CAShapeLayer> layer) {
    if (!layer) {
        return;
    }
    // Keeps a shape from being listed twice. Adding one again moves it to the end, which paints it
    // on top of the others.
    removeSublayer(layer);
    layer->m_host = m_view;
    m_sublayers.push_back(std::move(layer));
    m_view->update();
}

void CALayer::removeSublayer(const std::shared_ptr<CAShapeLayer>& layer) {
    // The host is cleared only when the shape was in this list, so a shape hosted by another layer
    // keeps its host.
    if (std::erase(m_sublayers, layer) > 0) {
        layer->m_host.clear();
        m_view->update();
    }
}

// Records the change for animation, then applies the final value at once. Steps call
// applyTransform() instead of this method, so they are not recorded again, and they look the layer
// up through a guarded pointer in case the view has gone.
void CALayer::setTransform(QTransform transform) {
    const QTransform from = m_transform;
    QPointer<QWidget> guard = m_view;
    detail::recordAnimatableTransform(m_view, &transformProperty, from, transform, [guard](const QTransform& value) {
        if (guard) {
            layer(guard).applyTransform(value);
        }
    });
    applyTransform(transform);
}

void CALayer::applyTransform(const QTransform& transform) {
    m_transform = transform;
    if (auto* scrollView = dynamic_cast<UIScrollView*>(m_view)) {
        scrollView->relayoutContent(); // a mirror changes where the content goes
        // and whether its mirrored subviews are drawn mirrored
        for (QObject* child : scrollView->contentView()->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // drawsTransform() of a view in the content depends on this scroll view's mirror, so
            // its effects are refreshed although its own transform is unchanged. Children without
            // a layer have no transform to reconsider.
            if (const auto* extras = widget ? detail::ViewExtras::of(widget, false) : nullptr; extras && extras->layer) {
                extras->layer->refresh();
            }
        }
    }
    refresh();
}

void CALayer::setAnchorPoint(QPointF point) {
    m_anchorPoint = point;
    refresh();
}

// Applies the transform about the anchor, in the view's own coordinates; QTransform products apply
// from left to right. In a 100 by 40 view with anchor (0.5, 0.5) and scale 2, the corner (0, 0)
// goes to (-50, -20), then (-100, -40), and ends at (-50, -20).
QTransform CALayer::localTransform() const {
    const QSizeF size(m_view->size());
    const QPointF anchor(m_anchorPoint.x() * size.width(), m_anchorPoint.y() * size.height());
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * m_transform * QTransform::fromTranslate(anchor.x(), anchor.y());
}

// Tells whether the transform has to be drawn as an effect. It is false for the identity and for
// the cases below, where the view or its scroll view deals with the transform in another way.
bool CALayer::drawsTransform() const {
    if (m_transform.isIdentity()) {
        return false;
    }
    const QTransform mirror = QTransform::fromScale(-1, 1);
    // relayoutContent(), called from applyTransform(), accounts for a plain mirror. Any other
    // transform of a scroll view is still drawn.
    if (dynamic_cast<const UIScrollView*>(m_view) && m_transform == mirror) {
        return false;
    }
    // A mirrored view in the content of a mirrored scroll view: the scroll view already places
    // its content to read unmirrored, which is what the two mirrors together give.
    if (m_transform == mirror && m_view->parentWidget()) {
        // The view must sit directly in the content view, which makes the scroll view its
        // grandparent. Deeper descendants do not match and draw their mirror.
        const auto* scrollView = dynamic_cast<const UIScrollView*>(m_view->parentWidget()->parentWidget());
        if (scrollView && scrollView->contentView() == m_view->parentWidget() && scrollView->isHorizontallyMirrored()) {
            return false;
        }
    }
    if (const auto* slider = dynamic_cast<const UISlider*>(m_view); slider && slider->quarterTurns() != 0) {
        return false;
    }
    return true;
}

// Like localTransform(), but ends in the superview's coordinates by adding the view's position.
// The widget's own geometry stays untransformed.
QTransform CALayer::effectiveTransform() const {
    const QSizeF size(m_view->size());
    const QPointF anchor(m_anchorPoint.x() * size.width(), m_anchorPoint.y() * size.height());
    const QPointF position = QPointF(m_view->pos()) + anchor;
    // Points of the bounds move to the anchor, turn, then go to the anchor's place.
    return QTransform::fromTranslate(-anchor.x(), -anchor.y()) * m_transform *
           QTransform::fromTranslate(position.x(), position.y());
}

// The upright box around the transformed view. A 100 by 40 view at (10, 20), turned a quarter
// about its centre (60, 40), gives a frame at (40, -10) of 40 by 100.
QRectF CALayer::transformedFrame() const {
    return effectiveTransform().mapRect(QRectF(QPointF(0, 0), QSizeF(m_view->size())));
}

// Counts hidden sublayers too; those return early from their own paint().
bool CALayer::paintsAnything() const {
    return !m_sublayers.empty() || m_borderWidth > 0;
}

// Paints in the order of adding, so later shapes cover earlier ones.
void CALayer::paintBelow(QPainter& painter) const {
    for (const auto& layer : m_sublayers) {
        layer->paint(painter);
    }
}

// A stroke lies half on each side of its line, so the rectangle is inset by half the width to keep
// the border within the bounds. With width 4 and corner radius 10, the line is inset by 2 with
// radius 8, and its outer edge has radius 10. The painter's pen, brush and render hint stay
// changed afterwards.
void CALayer::paintAbove(QPainter& painter) const {
    if (m_borderWidth <= 0) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    const double half = m_borderWidth / 2;
    const QRectF rect = QRectF(m_view->rect()).adjusted(half, half, -half, -half);
    painter.drawRoundedRect(rect, std::max(0.0, m_cornerRadius - half), std::max(0.0, m_cornerRadius - half));
}

// The widget's ViewExtras owns the layer, so the reference lasts only as long as that entry does.
CALayer& layer(QWidget* view) {
    detail::ViewExtras* extras = detail::ViewExtras::of(view);
    if (!extras->layer) {
        extras->layer = std::make_unique<CALayer>(view);
    }
    return *extras->layer;
}

} // namespace Platform
