#pragma once

#include <Platform/UI/UIControl.h>

namespace Platform {

/// A slider between a minimum and a maximum. Dragging sets the value from the position along
/// the track and sends value changed (while dragging when continuous, else once at the end).
/// Its layer's transform turns it: a quarter turn (about any anchor point) makes the track
/// run along the view's height — minimum at the top for a turn by +π/2, at the bottom for
/// −π/2 — and the view is given the turned frame (`layer(slider).transformedFrame()`).
class UISlider : public UIControl {
public:
    explicit UISlider(QWidget* parent = nullptr);

    float value() const { return m_value; }
    /// Clamped to the range; sends nothing.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    /// The value at a point of the view (its own coordinates).
    float valueAt(QPointF point) const;
    /// The track's direction from the layer's transform: 0 along the width, +1 down the
    /// height (minimum at the top), −1 up the height.
    int quarterTurns() const;
    QSize sizeHint() const override { return QSize(200, 31); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void track(QPointF point);

    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 1;
    bool m_continuous = true;
    bool m_changedWhileTracking = false;
};

} // namespace Platform
