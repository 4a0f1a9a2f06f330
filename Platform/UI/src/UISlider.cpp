#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UISlider.h>

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Platform {

namespace {
constexpr double thumbRadius = 14;
}

UISlider::UISlider(QWidget* parent) : UIControl(parent) {}

void UISlider::setValue(float value, bool) {
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    update();
}

void UISlider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    setValue(m_value);
}

void UISlider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    setValue(m_value);
}

float UISlider::valueAt(QPointF point) const {
    const double length = std::max(1.0, width() - 2 * thumbRadius);
    const double fraction = std::clamp((point.x() - thumbRadius) / length, 0.0, 1.0);
    return float(m_minimum + fraction * (m_maximum - m_minimum));
}

void UISlider::track(QPointF point) {
    const float value = valueAt(point);
    if (value == m_value) {
        return;
    }
    setValue(value);
    m_changedWhileTracking = true;
    if (m_continuous) {
        sendActions(UIControlEvents::valueChanged);
    }
}

void UISlider::mousePressEvent(QMouseEvent* event) {
    m_changedWhileTracking = false;
    UIControl::mousePressEvent(event);
    if (isTracking()) {
        track(event->position());
    }
}

void UISlider::mouseMoveEvent(QMouseEvent* event) {
    UIControl::mouseMoveEvent(event);
    if (isTracking()) {
        track(event->position());
    }
}

void UISlider::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasTracking = isTracking();
    if (wasTracking) {
        track(event->position());
    }
    UIControl::mouseReleaseEvent(event);
    if (wasTracking && !m_continuous && m_changedWhileTracking) {
        sendActions(UIControlEvents::valueChanged);
    }
}

void UISlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double y = height() / 2.0;
    const double length = std::max(1.0, width() - 2 * thumbRadius);
    const double span = m_maximum - m_minimum;
    const double x = thumbRadius + (span > 0 ? (m_value - m_minimum) / span : 0) * length;
    painter.setPen(QPen(QColor(120, 120, 128, 80), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(thumbRadius, y), QPointF(width() - thumbRadius, y));
    painter.setPen(QPen(tintColor(this), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(thumbRadius, y), QPointF(x, y));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, y), thumbRadius - 1, thumbRadius - 1);
}

} // namespace Platform
