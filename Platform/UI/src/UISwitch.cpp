/*
 * Keeps an on/off state, paints it as a rounded track with a knob at one end, and flips it on a
 * tap. Setting the state from code only repaints; a tap changes it before sending valueChanged, so
 * handlers see the new state.
 */
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UISwitch.h>

#include <QPainter>

namespace Platform {

UISwitch::UISwitch(QWidget* parent) : UIControl(parent) {}

void UISwitch::setOn(bool on, bool) {
    m_on = on;
    update();
}

void UISwitch::tapped() {
    m_on = !m_on;
    update();
    sendActions(UIControlEvents::valueChanged);
    UIControl::tapped();
}

void UISwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_on ? tintColor(this) : QColor(120, 120, 128, 80));
    painter.drawRoundedRect(track, radius, radius);
    // The knob keeps 2 from the track's edges: a track 29 high gets a knob of 25.
    const double knob = track.height() - 4;
    const double x = m_on ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace Platform
