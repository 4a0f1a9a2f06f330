#pragma once

#include <QGraphicsEffect>
#include <QTransform>

namespace Platform::detail {

/// Draws a view turned, scaled or moved by its layer's transform about its anchor point, and
/// faded by its alpha: the parent's painting takes the view's picture and draws it through
/// the transform (what lies outside the view's frame is painted too). The view keeps its
/// untransformed frame for layout and events.
class TransformEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    /// The transform in the view's own coordinates (the anchor point folded in).
    void setTransform(const QTransform& transform);
    void setOpacity(double opacity);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform m_transform;
    double m_opacity = 1.0;
};

} // namespace Platform::detail
