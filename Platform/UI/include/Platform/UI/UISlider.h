#pragma once

#include <Platform/UI/UIControl.h>

namespace Platform {

/// A horizontal slider between a minimum and a maximum. Dragging sets the value from the
/// position along the track and sends value changed (while dragging when continuous, else
/// once at the end). Turned by its layer's transform about the anchor point, it reads the
/// position along its own (turned) track.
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
