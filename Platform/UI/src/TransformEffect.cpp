#include "TransformEffect.h"

#include <QPainter>

namespace Platform::detail {

void TransformEffect::setTransform(const QTransform& transform) {
    if (m_transform != transform) {
        m_transform = transform;
        updateBoundingRect();
        update();
    }
}

void TransformEffect::setOpacity(double opacity) {
    if (m_opacity != opacity) {
        m_opacity = opacity;
        update();
    }
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const {
    // Qt asks in the view's coordinates and in its parent's (the view's frame): the transform
    // is about the view's own origin either way.
    return m_transform.mapRect(QRectF(QPointF(), rect.size())).translated(rect.topLeft());
}

void TransformEffect::draw(QPainter* painter) {
    if (m_opacity <= 0 || !m_transform.isInvertible()) {
        return; // nothing to see: a clear view, or one squashed to a line
    }
    // In device pixels, as Qt's own effects draw: the turn is made in the view's coordinates,
    // so it is wrapped in the painter's mapping of those to the device.
    const QTransform toDevice = painter->worldTransform();
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setWorldTransform(toDevice.inverted() * m_transform * toDevice);
    painter->drawPixmap(offset, picture);
    painter->restore();
}

} // namespace Platform::detail
