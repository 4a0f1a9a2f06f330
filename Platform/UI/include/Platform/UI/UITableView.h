#pragma once

#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UIContextualAction.h>

#include <QLabel>
#include <QPointer>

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

class UITableView;

/// A table's delegate: also the swipe actions of its rows (none: the row does not swipe).
/// Leading actions show at the left edge, trailing ones at the right.
class UITableViewDelegate : public UICollectionViewDelegate {
public:
    virtual std::shared_ptr<UISwipeActionsConfiguration> leadingSwipeActionsConfiguration(UITableView&, const IndexPath&) {
        return nullptr;
    }
    virtual std::shared_ptr<UISwipeActionsConfiguration> trailingSwipeActionsConfiguration(UITableView&, const IndexPath&) {
        return nullptr;
    }
};

/// A list of rows: a collection view with a row layout and the table's names for rows and
/// their selection (a row is an item). A row whose delegate (a `UITableViewDelegate`) gives
/// swipe actions follows a sideways drag: the actions show in the space it leaves, 74 points
/// each. Let go past half of them, the row stays open; a tap on an action runs its handler;
/// past 60 % of the row the first action runs (a full swipe); a tap elsewhere, a new swipe
/// or a reload closes the row. Opening and closing take 0.25 s.
class UITableView : public UICollectionView {
public:
    explicit UITableView(QWidget* parent = nullptr);
    ~UITableView() override;

    double rowHeight() const;
    void setRowHeight(double height);
    int numberOfRows(int section) const { return numberOfItems(section); }
    void selectRow(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position) {
        selectItem(path, animated, position);
    }
    void deselectRow(const IndexPath& path, bool animated) { deselectItem(path, animated); }
    std::vector<IndexPath> indexPathsForSelectedRows() const { return indexPathsForSelectedItems(); }

    /// The row whose actions show, and how far it is moved (negative: to the left).
    std::optional<IndexPath> swipedRow() const;
    double swipeOffset() const;
    /// The buttons of the actions that show, outermost first; empty when none show.
    std::vector<QWidget*> swipeActionButtons() const;
    void closeSwipeActions(bool animated);

    /// The width each action takes.
    static constexpr double swipeActionWidth = 74;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void layoutContent() override;
    void handleTap(UIGestureRecognizer& recognizer) override;

private:
    struct Swipe;
    bool beginSwipe(double dx);
    void moveSwipe(double offset);
    void settleSwipe();
    void perform(const std::shared_ptr<UIContextualAction>& action, QWidget* source);

    std::unique_ptr<Swipe> m_swipe;
    std::optional<QPointF> m_pressAt;
    bool m_swiping = false;
    bool m_pressClosedSwipe = false; // the tap that closes an open row does nothing else
};

} // namespace Platform
