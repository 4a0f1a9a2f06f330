/*
 * Paints the slider's track and thumb, lying flat or turned by a quarter. The painter is turned
 * along with the widget, so the drawing after that works on a horizontal axis from minimum to
 * maximum.
 */
#include <zEREZed/Screens/ScrubberSlider.h>

#include <QPainter>

#include <algorithm>

namespace zEREZed {

namespace {
// As the platform slider measures its track, so that values and positions agree.
constexpr double thumbRadius = 14;
} // namespace

void ScrubberSlider::setMinimumTrackTintColor(QColor color) {
    m_minimumTrack = color;
    update();
}

void ScrubberSlider::setMaximumTrackTintColor(QColor color) {
    m_maximumTrack = color;
    update();
}

void ScrubberSlider::setThumbImage(QImage image) {
    m_thumb = std::move(image);
    update();
}

void ScrubberSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int turns = quarterTurns();
    const double trackLength = turns == 0 ? width() : height();
    const double thickness = turns == 0 ? height() : width();
    if (turns > 0) {
        // The origin moves to the top right corner before the turn; rotating about the top left
        // would put the drawing outside the widget. The other turn starts from the bottom left for
        // the same reason.
        painter.translate(width(), 0);
        painter.rotate(90);
    } else if (turns < 0) {
        painter.translate(0, height());
        painter.rotate(-90);
    }
    const double y = thickness / 2.0;
    const double length = std::max(1.0, trackLength - 2 * thumbRadius);
    const double span = double(maximumValue()) - minimumValue();
    // An empty range would divide by zero, so it puts the thumb at the minimum.
    const double fraction = span > 0 ? std::clamp((double(value()) - minimumValue()) / span, 0.0, 1.0) : 0.0;
    // The thumb's centre stays a radius away from both ends: a track of 228 leaves 200, so a
    // fraction of 0.25 gives 14 + 50 = 64.
    const double x = thumbRadius + fraction * length;
    painter.setPen(QPen(m_maximumTrack, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, y), QPointF(trackLength - thumbRadius, y));
    painter.setPen(QPen(m_minimumTrack, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(thumbRadius, y), QPointF(x, y));
    if (!m_thumb.isNull()) {
        // Image pixels are converted to logical units, so 56 pixels at a ratio of 2 are drawn 28
        // wide.
        const QSizeF size = QSizeF(m_thumb.size()) / m_thumb.devicePixelRatio();
        painter.drawImage(QRectF(QPointF(x - size.width() / 2, y - size.height() / 2), size), m_thumb);
        return;
    }
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, y), thumbRadius - 1, thumbRadius - 1);
}

} // namespace zEREZed
