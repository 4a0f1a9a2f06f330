#pragma once

#include <Platform/UI/UIControl.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace zEREZed {

/// A horizontal slider whose integer value moves in whole steps between evenly spaced ticks.
/// It draws its track and ticks itself, the thumb and the filled part of the track are child
/// views; the thumb follows a drag and snaps to the nearest tick when released, and every
/// change of the value by the user sends `valueChanged`. Set the frame before configuring it:
/// the geometry is recomputed on configuration changes, not on a resize.
class HADiscreteSlider : public Platform::UIControl {
public:
    enum class ComponentStyle { ios = 0, rectangular = 1, rounded = 2, invisible = 3, image = 4 };
    static std::optional<ComponentStyle> componentStyle(int rawValue);

    explicit HADiscreteSlider(QRectF frame, QWidget* parent = nullptr);
    ~HADiscreteSlider() override;

    ComponentStyle tickStyle() const { return m_tickStyle; }
    void setTickStyle(ComponentStyle style);
    QSizeF tickSize() const { return m_tickSize; }
    void setTickSize(QSizeF size);
    int tickCount() const { return m_tickCount; }
    void setTickCount(int count);
    ComponentStyle thumbStyle() const { return m_thumbStyle; }
    void setThumbStyle(ComponentStyle style);
    QSizeF thumbSize() const { return m_thumbSize; }
    void setThumbSize(QSizeF size);
    double thumbShadowRadius() const { return m_thumbShadowRadius; }
    void setThumbShadowRadius(double radius);

    // Applied at the next layout.
    std::optional<QString> tickImage;
    ComponentStyle trackStyle = ComponentStyle::ios;
    double trackThickness = 2;
    std::optional<QString> trackImage;
    std::optional<QString> thumbImage;
    double incrementValue = 1;
    std::optional<QColor> thumbColor;
    std::optional<QSizeF> thumbShadowOffset;

    double minimumValue() const { return m_intMinimumValue.value_or(0); }
    void setMinimumValue(double value);
    double value() const { return m_intValue.value_or(0); }
    /// Stores the value (truncated toward zero) without sending an event.
    void setValue(double value);

    // The computed geometry (read by tests and subclasses).
    const std::vector<QPointF>& ticksAbscisses() const { return m_ticksAbscisses; }
    double thumbAbscisse() const { return m_thumbAbscisse.value_or(0); }
    QRectF trackRectangle() const { return m_trackRectangle.value_or(QRectF()); }
    QWidget* thumbLayer() const { return m_thumbLayer; }
    QWidget* colorTrackLayer() const { return m_colorTrackLayer; }

    virtual void layoutTrack();
    virtual void layoutThumb();
    virtual QSizeF thumbSizeIncludingShadow() const;
    virtual void setValueForTickIndex(int index);
    /// The thumb follows the finger (clamped to the track); the value follows the nearest tick.
    virtual void trackTouch(double abscisse, double animationDuration);
    /// The nearest tick to `abscisse` (clamped to the track); 0 on a track of no width.
    virtual int tickIndexForAbscisse(double abscisse) const;
    void endTouch(double abscisse);

protected:
    virtual void setUpInitialState();
    virtual void drawTrack(QPainter& painter);
    /// Places and styles the thumb and the filled part of the track.
    virtual void drawThumb(double animationDuration);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segments() const { return std::max(m_tickCount - 1, 1); }
    int step() const;
    void setIntValueSendingChange(int value);
    void redraw(double animationDuration);

    ComponentStyle m_tickStyle = ComponentStyle::rectangular;
    QSizeF m_tickSize{1, 4};
    int m_tickCount = 11;
    ComponentStyle m_thumbStyle = ComponentStyle::ios;
    QSizeF m_thumbSize{10, 10};
    double m_thumbShadowRadius = 0;
    std::optional<int> m_intValue;
    std::optional<int> m_intMinimumValue;
    std::vector<QPointF> m_ticksAbscisses;
    std::optional<double> m_thumbAbscisse;
    QWidget* m_thumbLayer = nullptr;
    QWidget* m_colorTrackLayer = nullptr;
    std::optional<QRectF> m_trackRectangle;
};

/// An image of the module's bundle by name (with or without ".png"); null when there is none.
QImage bundleImage(const QString& name);

} // namespace zEREZed
