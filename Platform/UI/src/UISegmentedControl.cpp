/*
 * Shows a row of equally wide text segments and lets a mouse release choose one. The selection is
 * an index into the titles or noSegment, and painting and hit testing both divide the width by the
 * number of segments, so a click lands on the segment drawn under it. Setting the index from code
 * only repaints; valueChanged is sent when a tracked release moves the selection.
 */
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UISegmentedControl.h>

#include <QMouseEvent>
#include <QPainter>

namespace Platform {

UISegmentedControl::UISegmentedControl(QStringList items, QWidget* parent)
    : UIControl(parent), m_items(std::move(items)) {}

void UISegmentedControl::insertSegment(QString title, int index) {
    // An index below zero inserts at the front and one past the end appends.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), std::move(title));
    updateGeometry();
    update();
}

void UISegmentedControl::removeAllSegments() {
    m_items.clear();
    m_selected = noSegment;
    update();
}

void UISegmentedControl::setSelectedSegmentIndex(int index) {
    m_selected = index >= 0 && index < numberOfSegments() ? index : noSegment;
    update();
}

int UISegmentedControl::segmentAt(QPointF point) const {
    if (m_items.isEmpty() || !QRectF(rect()).contains(point)) {
        return noSegment;
    }
    // With 3 segments in a width of 300, x = 150 gives 1. QRectF::contains accepts the right edge,
    // where x = 300 would give 3, so the result is capped at 2.
    return std::min(int(point.x() * numberOfSegments() / width()), numberOfSegments() - 1);
}

QSize UISegmentedControl::sizeHint() const {
    int widest = 0;
    for (const QString& item : m_items) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(item));
    }
    // Without segments the control still asks for the width of one, 20 by 32.
    return QSize((widest + 20) * std::max<int>(1, numberOfSegments()), 32);
}

void UISegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool tracked = isTracking();
    const int segment = segmentAt(event->position());
    const bool changed = tracked && segment != noSegment && segment != m_selected;
    if (changed) {
        setSelectedSegmentIndex(segment);
    }
    // An action may delete this control; the guard then turns null and the base class is not
    // called on a destroyed object.
    QPointer<UISegmentedControl> guard = this;
    if (changed) {
        sendActions(UIControlEvents::valueChanged);
    }
    if (guard) {
        UIControl::mouseReleaseEvent(event);
    }
}

void UISegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor(this);
    painter.setPen(QPen(tint, 1));
    // The half-pixel inset keeps the 1-wide outline, which is centred on its path, inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const double width = double(this->width()) / std::max<int>(1, numberOfSegments());
    for (int index = 0; index < numberOfSegments(); ++index) {
        const QRectF segment(index * width, 0, width, height());
        if (index == m_selected) {
            painter.fillRect(segment.adjusted(1, 1, -1, -1), tint);
        }
        painter.setPen(index == m_selected ? QColor(Qt::white) : tint);
        painter.drawText(segment, Qt::AlignCenter, m_items[index]);
    }
}

} // namespace Platform
