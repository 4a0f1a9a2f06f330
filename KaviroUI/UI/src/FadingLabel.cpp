/*
 * Cross-fades a label's text by blending a picture of the old text with the new text drawn live.
 * setFadingText takes the picture and starts the animation, whose ticks request repaints, and
 * paintEvent reads the progress from it.
 */
#include "FadingLabel.h"

#include <Platform/UI/CATransaction.h>

#include <QPainter>
#include <QStyle>

namespace KaviroUI::detail {

FadingLabel::FadingLabel(QWidget* parent) : QLabel(parent)
{
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(fadeMilliseconds);
    m_fade.setEasingCurve(Platform::easeInEaseOut());
    QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    QObject::connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_previous = QPixmap();
        update();
    });
}

void FadingLabel::setFadingText(const QString& text)
{
    if (text == this->text())
        return;
    // Stopping comes before grab(): paintEvent then takes the plain QLabel branch, so the picture
    // shows the old text at full opacity and not half-way through a fade.
    m_fade.stop();
    m_previous = width() > 0 && height() > 0 && !this->text().isEmpty() ? grab() : QPixmap();
    setText(text);
    m_fade.start();
}

void FadingLabel::paintEvent(QPaintEvent* event)
{
    if (m_fade.state() != QAbstractAnimation::Running) {
        QLabel::paintEvent(event);
        return;
    }
    const double progress = m_fade.currentValue().toDouble();
    QPainter painter(this);
    if (!m_previous.isNull()) {
        painter.setOpacity(1 - progress);
        painter.drawPixmap(0, 0, m_previous);
    }
    painter.setOpacity(progress);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), text(), foregroundRole());
}

} // namespace KaviroUI::detail
