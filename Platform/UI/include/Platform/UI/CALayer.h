#pragma once

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTransform>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace Platform {

/// A layer that draws a path: filled, stroked, or stroked from `strokeStart` to `strokeEnd`
/// (fractions of the path's length; progress rings animate the end). As a view's mask, the
/// filled area of its path is what stays visible. Paths are in the host view's coordinates.
class CAShapeLayer {
public:
    CAShapeLayer();
    ~CAShapeLayer();
    CAShapeLayer(const CAShapeLayer&) = delete;
    CAShapeLayer& operator=(const CAShapeLayer&) = delete;

    const QPainterPath& path() const { return m_path; }
    void setPath(QPainterPath path);
    std::optional<QColor> fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<QColor> color);
    std::optional<QColor> strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<QColor> color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    Qt::PenCapStyle lineCap() const { return m_lineCap; }
    void setLineCap(Qt::PenCapStyle cap);
    /// Clamped to 0…1.
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double value);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double value);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    /// A turn of the shape, in radians, about its anchor point (a unit point of the path's
    /// bounding box, its centre by default).
    double rotation() const { return m_rotation; }
    void setRotation(double radians);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(QPointF point);

    /// An animation of one property from a value to another, repeated (`repeatCount`
    /// infinite: until removed), starting `delay` seconds from now; it runs on Qt's animation
    /// timer (the test clock in tests) while the shape has a host view.
    struct Animation {
        enum class KeyPath { rotation, strokeStart, strokeEnd };
        KeyPath keyPath = KeyPath::rotation;
        double from = 0;
        double to = 0;
        double duration = 1;
        double repeatCount = 1;
        double delay = 0;
    };
    /// Replaces an animation under the same key.
    void addAnimation(const QString& key, Animation animation);
    void removeAnimation(const QString& key);
    bool hasAnimation(const QString& key) const;

    /// The part of the path between the stroke start and end.
    QPainterPath strokedPart() const;
    void paint(QPainter& painter) const;

private:
    friend class CALayer;
    void changed();

    QPainterPath m_path;
    std::optional<QColor> m_fillColor = QColor(Qt::black);
    std::optional<QColor> m_strokeColor;
    double m_lineWidth = 1;
    Qt::PenCapStyle m_lineCap = Qt::FlatCap;
    double m_strokeStart = 0;
    double m_strokeEnd = 1;
    bool m_hidden = false;
    double m_rotation = 0;
    QPointF m_anchorPoint{0.5, 0.5};
    std::map<QString, std::unique_ptr<QObject>> m_animations;
    QPointer<QWidget> m_host;
    bool m_isMask = false;
};

/// The styling of a view's layer: corner radius and clipping, border, shadow (with an
/// optional path), a shape mask, shape sublayers and a transform about an anchor point.
/// One per view, made on first use by `layer(view)`; it goes with the view. Changes show at
/// the next paint. Main thread only.
class CALayer {
public:
    explicit CALayer(QWidget* view);
    ~CALayer();
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;

    QWidget* view() const { return m_view; }

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    /// Clips the view and its subviews to its bounds (rounded by the corner radius).
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(QColor color);

    std::optional<QColor> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<QColor> color);
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(QSizeF offset);
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity);
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);
    std::optional<QPainterPath> shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<QPainterPath> path);

    /// The shape whose filled path masks the view; null when none.
    std::shared_ptr<CAShapeLayer> mask() const { return m_mask; }
    void setMask(std::shared_ptr<CAShapeLayer> mask);

    /// Shape layers drawn over the view's own content, in order.
    const std::vector<std::shared_ptr<CAShapeLayer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<CAShapeLayer> layer);
    void removeSublayer(const std::shared_ptr<CAShapeLayer>& layer);

    /// The transform applied about the anchor point (a unit point of the bounds, centre by
    /// default), and the frame it gives in the superview. The view is drawn through it (see
    /// `drawsTransform`) and hit-tested (`hitTest`) through it; its own frame and layout stay
    /// untransformed. Inside an animation block a change of transform animates (translation,
    /// turn and scale move separately, the turn the short way round).
    QTransform transform() const { return m_transform; }
    void setTransform(QTransform transform);
    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(QPointF point);
    QRectF transformedFrame() const;
    /// The transform in superview coordinates (anchor point and position folded in).
    QTransform effectiveTransform() const;
    /// The transform in the view's own coordinates (the anchor point folded in).
    QTransform localTransform() const;
    /// Whether the parent draws the view through its transform. Views that draw their own
    /// do not: a horizontally mirrored scroll view (its content runs from the right) and a
    /// quarter-turned slider (its frame is the turned one, its track runs along it); nor is a
    /// mirrored view in the content of a mirrored scroll view drawn mirrored (the two mirrors
    /// cancel: the scroll view places its content to read unmirrored).
    bool drawsTransform() const;

    /// Paints the background, shape sublayers and border around the view's own painting.
    void paintBelow(QPainter& painter) const;
    void paintAbove(QPainter& painter) const;
    bool paintsAnything() const;

private:
    friend class CAShapeLayer;
    void refresh();
    void applyTransform(const QTransform& transform);

    QWidget* m_view;
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    std::optional<QColor> m_shadowColor;
    QSizeF m_shadowOffset{0, -3};
    float m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    std::optional<QPainterPath> m_shadowPath;
    std::shared_ptr<CAShapeLayer> m_mask;
    std::vector<std::shared_ptr<CAShapeLayer>> m_sublayers;
    QTransform m_transform;
    QPointF m_anchorPoint{0.5, 0.5};
};

/// The layer of `view`, made on first use.
CALayer& layer(QWidget* view);

} // namespace Platform
