/*
 * Small helpers for collection views, tables, scroll views and stack views that select, measure,
 * scroll and rearrange their contents. Most work directly on the view they are given and keep
 * nothing between calls. The double-page lookup and the size calculation are split in two: one
 * overload gathers values from the view, the other computes on plain geometry. The stack view
 * helpers build on each other, passing ownership of removed widgets back to the caller.
 */
#include <Fundrel/CollectionHelpers.h>

#include <algorithm>
#include <cmath>

namespace Fundrel {

using Platform::IndexPath;

// Gives null when the collection view uses another kind of layout, so callers have to check the
// result.
Platform::UICollectionViewFlowLayout* flowLayout(Platform::UICollectionView& collectionView) {
    return dynamic_cast<Platform::UICollectionViewFlowLayout*>(&collectionView.collectionViewLayout());
}

// Lays out at once, unlike invalidateLayout below, which leaves the work to the next layout pass.
void redrawCells(Platform::UICollectionView& collectionView) {
    collectionView.collectionViewLayout().invalidateLayout();
    collectionView.layoutSubviews();
}

void invalidateLayout(Platform::UICollectionView& collectionView) {
    collectionView.collectionViewLayout().invalidateLayout();
}

bool isEmpty(Platform::UICollectionView& collectionView, int section) {
    return collectionView.numberOfItems(section) == 0;
}

// Relies on the view dropping its selection when selecting is disallowed. Selection is allowed
// afterwards, whatever the setting was before.
void resetSelection(Platform::UICollectionView& collectionView) {
    collectionView.setAllowsSelection(false);
    collectionView.setAllowsSelection(true);
}

bool isIndexPathAvailable(Platform::UICollectionView& collectionView, const IndexPath& path) {
    // The checks run from left to right, so the item count is requested only for a section already
    // known to exist.
    return collectionView.dataSource() && path.item >= 0 && path.section >= 0 &&
           path.section < collectionView.numberOfSections() && path.item < collectionView.numberOfItems(path.section);
}

// Finds the page to treat as current when two are side by side. Only cells touching the middle of
// the screen count; of those the leftmost wins, or the rightmost for manga, which reads from right
// to left.
std::optional<IndexPath> currentIndexPathForDoublePageLayout(const QRectF& bounds,
                                                             const std::vector<VisibleCell>& visibleCells,
                                                             bool isManga) {
    // Trims a quarter from each side, so bounds of 1000 by 800 leave x from 250 to 750 and y from
    // 200 to 600. Neighbours that barely show at the edges drop out.
    const QRectF central = bounds.adjusted(bounds.width() * 0.25, bounds.height() * 0.25, -bounds.width() * 0.25,
                                           -bounds.height() * 0.25);
    std::vector<const VisibleCell*> kept;
    for (const VisibleCell& cell : visibleCells) {
        if (cell.frame.intersects(central)) {
            kept.push_back(&cell);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    // Visible cells need not arrive in screen order, so they are sorted by x; cells with equal x
    // keep the order they came in.
    std::stable_sort(kept.begin(), kept.end(), [](const VisibleCell* a, const VisibleCell* b) {
        return a->frame.x() < b->frame.x();
    });
    return (isManga ? kept.back() : kept.front())->indexPath;
}

std::optional<IndexPath> currentIndexPathForDoublePageLayout(Platform::UICollectionView& collectionView, bool isManga) {
    std::vector<VisibleCell> cells;
    for (Platform::UICollectionViewCell* cell : collectionView.visibleCells()) {
        // Frames as the layout gives them (a mirrored view places its cells flipped).
        const auto path = collectionView.indexPathForCell(cell);
        const auto frame = path ? collectionView.collectionViewLayout().frameForItem(*path) : std::nullopt;
        // If the cell has no index path or the layout has no frame for it, the widget's own
        // geometry is used instead.
        cells.push_back({frame.value_or(QRectF(cell->geometry())), path});
    }
    return currentIndexPathForDoublePageLayout(collectionView.visibleBounds(), cells, isManga);
}

// Subtracts both kinds of inset from the content size. For 400 by 800 with content insets of 10
// and section insets of 5 on each side, 370 by 770 remains.
QSizeF availableSizeIn(QSizeF contentSize, const Platform::UIEdgeInsets& contentInset,
                       std::optional<Platform::UIEdgeInsets> sectionInset) {
    double width = contentSize.width() - contentInset.left - contentInset.right;
    double height = contentSize.height() - contentInset.top - contentInset.bottom;
    if (sectionInset) {
        width -= sectionInset->left + sectionInset->right;
        height -= sectionInset->top + sectionInset->bottom;
    }
    return QSizeF(width, height);
}

QSizeF availableSizeIn(Platform::UICollectionView& collectionView, int section) {
    std::optional<Platform::UIEdgeInsets> sectionInset;
    const auto flowDelegate =
        std::dynamic_pointer_cast<Platform::UICollectionViewDelegateFlowLayout>(collectionView.delegate());
    if (auto* layout = flowLayout(collectionView); layout && flowDelegate) {
        // The delegate's inset for this section takes precedence, and the layout's general one is
        // used when the delegate gives none.
        sectionInset = flowDelegate->insetForSection(collectionView, *layout, section).value_or(layout->sectionInset);
    }
    return availableSizeIn(collectionView.contentSize(), collectionView.contentInset(), sectionInset);
}

void selectAll(Platform::UICollectionView& collectionView, bool animated) {
    const auto source = collectionView.dataSource();
    if (!source) {
        return;
    }
    // A data source that doesn't state its number of sections is taken to have one.
    const int sections = source->numberOfSections(collectionView).value_or(1);
    for (int section = 0; section < sections; ++section) {
        const int items = source->numberOfItems(collectionView, section);
        for (int item = 0; item < items; ++item) {
            // The scroll position none keeps the view where it is while the items are selected.
            collectionView.selectItem(IndexPath{section, item}, animated, Platform::UICollectionViewScrollPosition::none);
        }
    }
}

void deselectAll(Platform::UICollectionView& collectionView, bool animated) {
    for (const IndexPath& path : collectionView.indexPathsForSelectedItems()) {
        collectionView.deselectItem(path, animated);
    }
}

std::vector<Platform::UITapGestureRecognizer*> tapGestureRecognizers(Platform::UICollectionView& collectionView) {
    std::vector<Platform::UITapGestureRecognizer*> taps;
    for (Platform::UIGestureRecognizer* recognizer : Platform::gestureRecognizers(&collectionView)) {
        if (auto* tap = dynamic_cast<Platform::UITapGestureRecognizer*>(recognizer)) {
            taps.push_back(tap);
        }
    }
    return taps;
}

// Leaves the rows listed in exceptions selected. The list is searched for each selected row, which
// suits short lists.
void deselectAllRows(Platform::UITableView& tableView, const std::vector<IndexPath>& exceptions, bool animated) {
    for (const IndexPath& path : tableView.indexPathsForSelectedRows()) {
        if (std::find(exceptions.begin(), exceptions.end(), path) == exceptions.end()) {
            tableView.deselectRow(path, animated);
        }
    }
}

bool isUserScrolling(const Platform::UIScrollView& scrollView) {
    // Tracking covers a finger resting on the view, dragging one that moves it, and decelerating
    // the glide after release.
    return scrollView.isDecelerating() || scrollView.isDragging() || scrollView.isTracking();
}

bool isUserNotScrolling(const Platform::UIScrollView& scrollView) {
    return !isUserScrolling(scrollView);
}

bool isOrWasZooming(const Platform::UIScrollView& scrollView) {
    if (scrollView.isZooming()) {
        return true;
    }
    const auto* pinch = scrollView.pinchGestureRecognizer();
    // After zooming stops, the pinch recognizer stays out of the possible state until it is reset,
    // and that interval is what counts as having zoomed.
    return pinch && pinch->state() != Platform::UIGestureRecognizer::State::possible;
}

bool canScrollToOffsetInBounds(const Platform::UIScrollView& scrollView, QPointF offset) {
    const QSizeF content = scrollView.contentSize();
    // The offset plus the visible size must fit in the content: with a content width of 1000 and a
    // view width of 400, x may be at most 600.
    return content.width() >= scrollView.width() + offset.x() && content.height() >= scrollView.height() + offset.y();
}

// Content larger than the view scrolls to its middle, so 1000 in 400 gives 300. Smaller content
// gets a negative offset, 200 in 400 giving -100, which centres it too.
void centerContent(Platform::UIScrollView& scrollView, bool animated) {
    const QSizeF content = scrollView.contentSize();
    scrollView.setContentOffset(QPointF((content.width() - scrollView.width()) * 0.5,
                                        (content.height() - scrollView.height()) * 0.5),
                                animated);
}

// Hands the view over to the caller, and letting the result go deletes it. A null view gives a
// null result.
std::unique_ptr<QWidget> removeArrangedSubViewProperly(Platform::UIStackView& stackView, QWidget* view) {
    if (!view) {
        return nullptr;
    }
    stackView.removeArrangedSubview(view);
    view->hide();
    // Taking the view out of the arrangement doesn't detach it from its parent; without this step
    // both the parent and the returned pointer would own it.
    view->setParent(nullptr);
    return std::unique_ptr<QWidget>(view);
}

std::vector<std::unique_ptr<QWidget>> removeAllArrangedSubviews(Platform::UIStackView& stackView) {
    std::vector<std::unique_ptr<QWidget>> removed;
    for (QWidget* view : stackView.arrangedSubviews()) {
        removed.push_back(removeArrangedSubViewProperly(stackView, view));
    }
    return removed;
}

// Replaces the whole arrangement. Old separators aren't in the new list, so they are deleted
// together with the dropped views, and fresh ones are built.
void configureWith(Platform::UIStackView& stackView, const std::vector<QWidget*>& views,
                   const std::function<QWidget*()>& separatorBuilder) {
    for (auto& removed : removeAllArrangedSubviews(stackView)) {
        // A view given again stays alive to be arranged anew; the others are dropped.
        if (std::find(views.begin(), views.end(), removed.get()) != views.end()) {
            // Gives up ownership without deleting, because the stack view takes this widget back
            // below.
            removed.release();
        }
    }
    QWidget* last = views.empty() ? nullptr : views.back();
    for (QWidget* view : views) {
        stackView.addArrangedSubview(view);
        // Separators go only between views: a, b and c become a, separator, b, separator, c. A
        // builder that returns null adds nothing.
        if (view != last && separatorBuilder) {
            if (QWidget* separator = separatorBuilder()) {
                stackView.addArrangedSubview(separator);
            }
        }
    }
}

} // namespace Fundrel
