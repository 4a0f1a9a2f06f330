/*
 * Paints a one-pixel separator along the bottom of a list cell, after the base cell has drawn
 * itself; a fully transparent colour leaves it out.
 */
#include <zEREZed/Screens/ReaderListCell.h>

#include <QPainter>

namespace zEREZed {

void ReaderListCell::setSeparatorColor(QColor color) {
    m_separatorColor = color;
    update();
}

void ReaderListCell::paintEvent(QPaintEvent* event) {
    Platform::UITableViewCell::paintEvent(event);
    if (m_separatorColor.alpha() == 0) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_separatorColor);
}

} // namespace zEREZed
