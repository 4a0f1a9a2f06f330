/*
 * Maps a pointer position along a track to a value between a minimum and a maximum, and paints the
 * track with its thumb. Press, move and release pass through track(), which sends valueChanged at
 * once if the slider is continuous; otherwise the release sends it once if the value changed since
 * the press. A quarter turn in the layer's transform makes hit testing and painting run along the
 * height, so both must treat the turn alike.
 */
#include <Platform/UI/CALayer.h>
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
    // std::clamp needs its low bound not to exceed the high one. With a minimum of 5 and a maximum
    // of 3 the inner max makes both bounds 5.
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    update();
}

void UISlider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    // Setting the value again clamps it to the new range.
    setValue(m_value);
}

void UISlider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    setValue(m_value);
}

int UISlider::quarterTurns() const {
    const QTransform transform = layer(const_cast<UISlider*>(this)).transform();
    // A pure quarter turn has m11 = 0 and m12 = 1 or -1; the tolerance absorbs rounding. Other
    // angles, and turns that also scale, count as no turn.
    if (std::abs(transform.m11()) < 1e-6 && std::abs(std::abs(transform.m12()) - 1) < 1e-6) {
        return transform.m12() > 0 ? 1 : -1;
    }
    return 0;
}

float UISlider::valueAt(QPointF point) const {
    const int turns = quarterTurns();
    const double extent = turns == 0 ? width() : height();
    double along = turns == 0 ? point.x() : point.y();
    if (turns < 0) {
        // Turned by -90 degrees the track starts at the bottom, so the distance is measured from
        // there.
        along = extent - along;
    }
    // The thumb's centre travels between points 14 from either end. For an extent of 228 the
    // length is 200, so 114 gives 0.5, and a press within 14 of an end gives that end's value. The
    // lower limit of 1 prevents a division by zero.
    const double length = std::max(1.0, extent - 2 * thumbRadius);
    const double fraction = std::clamp((along - thumbRadius) / length, 0.0, 1.0);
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
    // Read before the base class handles the release, so the checks after it use the state from
    // before.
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
    // Drawn along its track: turned into the view for a quarter turn.
    const int turns = quarterTurns();
    const double trackLength = turns == 0 ? width() : height();
    const double thickness = turns == 0 ? height() : width();
    if (turns > 0) {
        // Turned about the top right corner, the painter's x runs down the view and its y runs to
        // the left. The other case starts at the bottom left and runs up, as valueAt() measures
        // it.
        painter.translate(width(), 0);
        painter.rotate(90);
    } else if (turns < 0) {
        painter.translate(0, height());
        painter.rotate(-90);
    }
    const double y = thickness / 2.0;
    const double width = trackLength;
    const double length = std::max(1.0, width - 2 * thumbRadius);
    const double span = m_maximum - m_minimum;
    // An empty range puts the thumb at the start instead of dividing by zero.
    const double x = thumbRadius + (span > 0 ? (m_value - m_minimum) / span : 0) * length;
    painter.setPen(QPen(QColor(120, 120, 128, 80), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(thumbRadius, y), QPointF(width - thumbRadius, y));
    painter.setPen(QPen(tintColor(this), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(thumbRadius, y), QPointF(x, y));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, y), thumbRadius - 1, thumbRadius - 1);
}

} // namespace Platform
