#pragma once

#include <Platform/UI/UICollectionView.h>

#include <QLabel>

namespace Platform {

/// A table cell: a text label over the content view.
class UITableViewCell : public UICollectionViewCell {
public:
    explicit UITableViewCell(QWidget* parent = nullptr);
    QLabel* textLabel() const { return m_textLabel; }
    void prepareForReuse() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_textLabel;
};

/// Full-width rows of one height, section after section.
class UITableViewLayout : public UICollectionViewLayout {
public:
    double rowHeight = 44;

protected:
    void prepare(UICollectionView& collectionView) override;
};

/// A list of rows: a collection view with a row layout and the table's names for rows and
/// their selection (a row is an item).
class UITableView : public UICollectionView {
public:
    explicit UITableView(QWidget* parent = nullptr);

    double rowHeight() const;
    void setRowHeight(double height);
    int numberOfRows(int section) const { return numberOfItems(section); }
    void selectRow(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position) {
        selectItem(path, animated, position);
    }
    void deselectRow(const IndexPath& path, bool animated) { deselectItem(path, animated); }
    std::vector<IndexPath> indexPathsForSelectedRows() const { return indexPathsForSelectedItems(); }
};

} // namespace Platform
