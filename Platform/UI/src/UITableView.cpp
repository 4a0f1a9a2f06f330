/*
 * Builds a table on the collection view, with a layout that stacks rows of one height over the
 * full width, section after section. The row height is stored in the layout, so the table reads
 * and writes it there.
 */
#include <Platform/UI/UITableView.h>

#include <QHBoxLayout>
#include <QPainter>

namespace Platform {

UITableViewCell::UITableViewCell(QWidget* parent) : UICollectionViewCell(parent), m_textLabel(new QLabel(contentView())) {
    auto* layout = new QHBoxLayout(contentView());
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(m_textLabel);
}

void UITableViewCell::prepareForReuse() {
    UICollectionViewCell::prepareForReuse();
    // Without this a reused cell could show the text of its former row.
    m_textLabel->clear();
}

void UITableViewCell::paintEvent(QPaintEvent*) {
    if (isSelected() || isHighlighted()) {
        QPainter(this).fillRect(rect(), QColor(0, 0, 0, 30));
    }
}

void UITableViewLayout::prepare(UICollectionView& collectionView) {
    m_items.clear();
    double y = 0;
    for (int section = 0; section < collectionView.numberOfSections(); ++section) {
        for (int row = 0; row < collectionView.numberOfItems(section); ++row) {
            // y runs on across sections: with rows 44 high and two in section 0, section 1 starts
            // at 88.
            m_items.push_back({IndexPath{section, row}, QRectF(0, y, collectionView.width(), rowHeight)});
            y += rowHeight;
        }
    }
    m_contentSize = QSizeF(collectionView.width(), y);
}

double UITableView::rowHeight() const {
    // The unchecked cast relies on the table's constructor, which passes a UITableViewLayout.
    return static_cast<const UITableViewLayout&>(collectionViewLayout()).rowHeight;
}

void UITableView::setRowHeight(double height) {
    static_cast<UITableViewLayout&>(collectionViewLayout()).rowHeight = height;
    collectionViewLayout().invalidateLayout();
    layoutSubviews();
}

} // namespace Platform
