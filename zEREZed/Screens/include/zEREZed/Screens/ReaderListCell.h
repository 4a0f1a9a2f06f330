#pragma once

#include <Platform/UI/UITableView.h>

#include <QColor>

namespace zEREZed {

/// A row of the reader's lists: a table cell that draws its separator, a line across its
/// foot in the list's separator colour (none until one is given).
class ReaderListCell : public Platform::UITableViewCell {
public:
    explicit ReaderListCell(QWidget* parent = nullptr) : Platform::UITableViewCell(parent) {}

    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_separatorColor = Qt::transparent;
};

} // namespace zEREZed
