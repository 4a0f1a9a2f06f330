#pragma once

#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UIStackView.h>
#include <Platform/UI/UITableView.h>

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Fundrel {

/// Helpers on the list and scroll views that the reader's screens share. Main thread only;
/// nothing is kept and nothing fails.

/// A cell type names itself: `static QString typeName()` gives its name without module
/// prefix, which is its reuse identifier.
template <class Cell>
concept NamedCell = std::derived_from<Cell, Platform::UICollectionViewCell> && requires {
    { Cell::typeName() } -> std::convertible_to<QString>;
};

/// The layout when it is a flow layout, else null.
Platform::UICollectionViewFlowLayout* flowLayout(Platform::UICollectionView& collectionView);
/// Invalidates the layout and lays the cells out at once.
void redrawCells(Platform::UICollectionView& collectionView);
void invalidateLayout(Platform::UICollectionView& collectionView);
bool isEmpty(Platform::UICollectionView& collectionView, int section);

/// Registers the cell type under its name. There are no interface files on this platform:
/// the nib form registers the type itself, like the class form.
template <NamedCell Cell>
void registerCellClass(Platform::UICollectionView& collectionView) {
    collectionView.registerCell<Cell>(Cell::typeName());
}
template <NamedCell Cell>
void registerCellNib(Platform::UICollectionView& collectionView) {
    registerCellClass<Cell>(collectionView);
}
/// Dequeues by the type's name; null when the cell is not of that type.
template <NamedCell Cell>
Cell* dequeueReusableCell(Platform::UICollectionView& collectionView, const Platform::IndexPath& path) {
    return dynamic_cast<Cell*>(collectionView.dequeueReusableCell(Cell::typeName(), path));
}

/// Turns selection off and on again, which clears it.
void resetSelection(Platform::UICollectionView& collectionView);
/// A data source exists and the path lies within its section and item counts.
bool isIndexPathAvailable(Platform::UICollectionView& collectionView, const Platform::IndexPath& path);

/// A visible cell as the double-page choice sees it: its frame and its index path (none
/// when the collection view does not know the cell).
struct VisibleCell {
    QRectF frame;
    std::optional<Platform::IndexPath> indexPath;
};
/// Of the visible cells (in their listed order) whose frames meet the middle half of
/// `bounds` in both directions, sorted by x (stable), the last when `isManga` (the
/// right-hand page), else the first.
std::optional<Platform::IndexPath> currentIndexPathForDoublePageLayout(const QRectF& bounds,
                                                                       const std::vector<VisibleCell>& visibleCells,
                                                                       bool isManga);
std::optional<Platform::IndexPath> currentIndexPathForDoublePageLayout(Platform::UICollectionView& collectionView,
                                                                       bool isManga);

/// The content size less the content inset and, with a flow layout and a flow delegate, the
/// section inset (the delegate's when it answers, else the layout's). Not clamped.
QSizeF availableSizeIn(QSizeF contentSize, const Platform::UIEdgeInsets& contentInset,
                       std::optional<Platform::UIEdgeInsets> sectionInset);
QSizeF availableSizeIn(Platform::UICollectionView& collectionView, int section);

/// Selects every item the data source counts (one section when it gives no count);
/// deselects every selected item.
void selectAll(Platform::UICollectionView& collectionView, bool animated);
void deselectAll(Platform::UICollectionView& collectionView, bool animated);
/// The tap recognizers of the collection view, in order.
std::vector<Platform::UITapGestureRecognizer*> tapGestureRecognizers(Platform::UICollectionView& collectionView);
/// Deselects every selected row except `exceptions`.
void deselectAllRows(Platform::UITableView& tableView, const std::vector<Platform::IndexPath>& exceptions,
                     bool animated);

bool isUserScrolling(const Platform::UIScrollView& scrollView);
bool isUserNotScrolling(const Platform::UIScrollView& scrollView);
/// Zooming, or a pinch recognizer that has not gone back to `possible` yet.
bool isOrWasZooming(const Platform::UIScrollView& scrollView);
bool canScrollToOffsetInBounds(const Platform::UIScrollView& scrollView, QPointF offset);
/// Offsets to the middle of the content by the frame size (negative for small content).
void centerContent(Platform::UIScrollView& scrollView, bool animated);

/// Takes every arranged view out of the stack and out of its superview, in order; the caller
/// owns them (dropping the result destroys them).
std::vector<std::unique_ptr<QWidget>> removeAllArrangedSubviews(Platform::UIStackView& stackView);
std::unique_ptr<QWidget> removeArrangedSubViewProperly(Platform::UIStackView& stackView, QWidget* view);
/// Replaces the arranged views with `views`, a separator from the builder after each one
/// except the object that stands last (the builder may give none).
void configureWith(Platform::UIStackView& stackView, const std::vector<QWidget*>& views,
                   const std::function<QWidget*()>& separatorBuilder);

} // namespace Fundrel
