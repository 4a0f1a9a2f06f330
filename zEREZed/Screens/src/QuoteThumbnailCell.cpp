/*
 * Draws the border of a strip cell in an overlay above its picture, and keeps the overlay and the
 * picture at the cell's size. The width and colour come from the content view's layer at paint
 * time; a pattern, if set, replaces the colour.
 */
#include "QuoteThumbnailCell.h"

#include <Platform/UI/CALayer.h>

#include <QPainter>
#include <QResizeEvent>

namespace zEREZed {

struct QuoteThumbnailCell::Border final : QWidget {
    Border(QuoteThumbnailCell& cell) : QWidget(&cell), cell(cell) {
        // Lets clicks through to the cell, which the overlay covers completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void paintEvent(QPaintEvent*) override {
        const Platform::CALayer& layer = Platform::layer(cell.contentView());
        const double width = layer.borderWidth();
        if (width <= 0) {
            return;
        }
        // Drawn inside the bounds, as a layer draws its border.
        QPainter painter(this);
        QPen pen(cell.m_pattern ? QBrush(*cell.m_pattern) : QBrush(layer.borderColor()), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // A pen is centred on its line, so a width of 3 needs an inset of 1.5 to stay inside.
        painter.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    QuoteThumbnailCell& cell;
};

QuoteThumbnailCell::QuoteThumbnailCell() : m_border(new Border(*this)) {}

void QuoteThumbnailCell::setBorderPattern(std::optional<QImage> pattern) {
    m_pattern = std::move(pattern);
    m_border->raise();
    m_border->update();
}

void QuoteThumbnailCell::resizeEvent(QResizeEvent* event) {
    Platform::UICollectionViewCell::resizeEvent(event);
    m_border->setGeometry(rect());
    // The picture fills the cell, whatever size the layout gives it.
    for (QObject* child : contentView()->children()) {
        // Touches just the children that carry a tag, such as the picture made by styleCell.
        if (child->isWidgetType() && child->property("tag").isValid()) {
            static_cast<QWidget*>(child)->setGeometry(contentView()->rect());
        }
    }
}

} // namespace zEREZed
