/*
 * Shows the items of a data source in a scrolling view, keeping cells only for the items the
 * layout places in the visible bounds. Reloading caches the item counts, invalidates the layout
 * and lays out; layoutSubviews then compares the wanted paths with the visible cells, recycles
 * those that left and asks the data source for those that came, which normally draws them from the
 * reuse pool. The selection is held as index paths apart from the cells, so it outlives scrolling.
 * Taps go through the same selection methods as code does, but only taps are reported to the
 * delegate.
 */
#include <Platform/UI/UICollectionView.h>

#include <QResizeEvent>

#include <algorithm>
#include <stdexcept>

namespace Platform {

namespace {
// The limit holds for each reuse identifier on its own.
constexpr std::size_t poolLimit = 100;
}

UICollectionViewCell::UICollectionViewCell(QWidget* parent) : QWidget(parent), m_contentView(new QWidget(this)) {}

void UICollectionViewCell::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void UICollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

// Keeps the content view filling the whole cell.
void UICollectionViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
}

UICollectionView::UICollectionView(std::shared_ptr<UICollectionViewLayout> layout, QWidget* parent)
    : UIScrollView(parent), m_layout(std::move(layout)) {
    // m_layout is used without a check everywhere else, so it must never be null;
    // setCollectionViewLayout ignores null for the same reason.
    if (!m_layout) {
        throw std::invalid_argument("UICollectionView: no layout");
    }
    addGestureRecognizer(this, new UITapGestureRecognizer([this](UIGestureRecognizer& r) { handleTap(r); }));
}

UICollectionView::~UICollectionView() = default;

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout) {
    if (layout) {
        m_layout = std::move(layout);
        m_layout->invalidateLayout();
        layoutContent();
    }
}

// The data source is held weakly, so the caller has to keep it alive.
void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    reloadData();
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) {
    m_delegate = std::move(delegate);
    // A flow layout takes item sizes, insets and header sizes from the delegate, so the old frames
    // no longer hold.
    m_layout->invalidateLayout();
    layoutContent();
}

void UICollectionView::registerCell(const QString& reuseIdentifier, CellFactory factory) {
    m_factories[reuseIdentifier] = std::move(factory);
}

// Takes the last pooled cell and resets it, or else makes one with the registered factory, which
// must not return null. An identifier with neither throws. The cell is then in neither the pool
// nor m_visible until the data source returns it to layoutSubviews.
UICollectionViewCell* UICollectionView::dequeueReusableCell(const QString& reuseIdentifier, const IndexPath&) {
    auto& pool = m_pool[reuseIdentifier];
    if (!pool.empty()) {
        UICollectionViewCell* cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = m_factories.find(reuseIdentifier);
    if (factory == m_factories.end()) {
        throw std::invalid_argument("UICollectionView: no cell registered as " + reuseIdentifier.toStdString());
    }
    std::unique_ptr<UICollectionViewCell> made = factory->second();
    made->m_reuseIdentifier = reuseIdentifier;
    made->setParent(contentView());
    return made.release(); // owned by the content view from now on
}

// The cached counts serve the layout and the selection checks until the next reload. No section
// count means one section, negative counts become 0, and without a data source there are no
// sections.
void UICollectionView::refreshCounts() {
    m_counts.clear();
    const auto source = dataSource();
    if (!source) {
        return;
    }
    const int sections = std::max(0, source->numberOfSections(*this).value_or(1));
    for (int section = 0; section < sections; ++section) {
        m_counts.push_back(std::max(0, source->numberOfItems(*this, section)));
    }
}

// The order matters: the old cells go to the pool first, so that the new layout can reuse them,
// and the counts are renewed before the selection is checked against them. With one section of 3
// items, a selected item 2 stays selected while item 3, or anything in section 1, is dropped.
void UICollectionView::reloadData() {
    for (auto& [path, cell] : m_visible) {
        recycle(cell);
    }
    m_visible.clear();
    for (auto& [key, view] : m_visibleSupplementary) {
        view->hide();
        m_supplementaryPool[{key.first, view->reuseIdentifier()}].push_back(view);
    }
    m_visibleSupplementary.clear();
    refreshCounts();
    std::erase_if(m_selected, [this](const IndexPath& path) {
        return path.section >= int(m_counts.size()) || path.item >= m_counts[path.section];
    });
    m_layout->invalidateLayout();
    layoutContent();
}

int UICollectionView::numberOfSections() const {
    return int(m_counts.size());
}

int UICollectionView::numberOfItems(int section) const {
    return section >= 0 && section < int(m_counts.size()) ? m_counts[section] : 0;
}

std::vector<UICollectionViewCell*> UICollectionView::visibleCells() const {
    std::vector<UICollectionViewCell*> cells;
    for (const auto& [path, cell] : m_visible) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : m_visible) {
        paths.push_back(path);
    }
    return paths;
}

std::optional<IndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) const {
    for (const auto& [path, visible] : m_visible) {
        if (visible == cell) {
            return path;
        }
    }
    return std::nullopt;
}

// Null for an item that has no cell at the moment, even if the item exists.
UICollectionViewCell* UICollectionView::cellForItem(const IndexPath& path) const {
    const auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> UICollectionView::indexPathForItem(QPointF point) const {
    // The point, in content coordinates, becomes a tiny rectangle because an empty one intersects
    // nothing. Where items overlap, the first in the layout's order wins.
    const auto paths = m_layout->itemsIn(QRectF(point, QSizeF(0.01, 0.01)));
    return paths.empty() ? std::nullopt : std::optional(paths.front());
}

void UICollectionView::setAllowsSelection(bool allows) {
    m_allowsSelection = allows;
    if (!allows) {
        // Loops over a copy, since deselectItem erases from m_selected; selectItem does the same.
        for (const IndexPath& path : std::vector<IndexPath>(m_selected)) {
            deselectItem(path, false);
        }
    }
}

// No path clears the selection, even when selecting is not allowed; a path out of range is
// ignored. The delegate is not told. An item already selected is not entered twice but is still
// scrolled to.
void UICollectionView::selectItem(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position) {
    if (!path) {
        for (const IndexPath& selected : std::vector<IndexPath>(m_selected)) {
            deselectItem(selected, animated);
        }
        return;
    }
    if (!m_allowsSelection || path->section < 0 || path->section >= numberOfSections() || path->item < 0 ||
        path->item >= numberOfItems(path->section)) {
        return;
    }
    if (!m_allowsMultipleSelection) {
        for (const IndexPath& selected : std::vector<IndexPath>(m_selected)) {
            if (selected != *path) {
                deselectItem(selected, animated);
            }
        }
    }
    if (std::find(m_selected.begin(), m_selected.end(), *path) == m_selected.end()) {
        m_selected.push_back(*path);
    }
    if (UICollectionViewCell* cell = cellForItem(*path)) {
        cell->setSelected(true);
    }
    if (position != UICollectionViewScrollPosition::none) {
        scrollToItem(*path, position, animated);
    }
}

// Works for items off screen too: their cell gets its state from m_selected when it is next laid
// out.
void UICollectionView::deselectItem(const IndexPath& path, bool) {
    std::erase(m_selected, path);
    if (UICollectionViewCell* cell = cellForItem(path)) {
        cell->setSelected(false);
    }
}

void UICollectionView::scrollToItem(const IndexPath& path, UICollectionViewScrollPosition position, bool animated) {
    // Frames may be out of date after an invalidation, so the layout is brought up to date before
    // one is read.
    m_layout->prepareIfNeeded(*this);
    const auto frame = m_layout->frameForItem(path);
    if (!frame) {
        return;
    }
    // An item at an edge keeps its section's inset beside it, and the offset stays inside the
    // content (with its insets), as the platform keeps it: an item near an end goes only as
    // far as the content lets it.
    const UIEdgeInsets section = m_layout->insetForSection(path.section);
    const UIEdgeInsets inset = contentInset();
    const QSizeF content = m_layout->contentSize();
    // The upper limit is raised to the lower one when the content is smaller than the view, as
    // std::clamp needs them in order: content 200 wide in a view of 300 gives limits 0 and -100,
    // and the offset becomes 0. Content 1000 wide has an upper limit of 700.
    const auto within = [](double value, double low, double high) { return std::clamp(value, low, std::max(low, high)); };
    const auto alongX = [&](double x) { return within(x, -inset.left, content.width() + inset.right - width()); };
    const auto alongY = [&](double y) { return within(y, -inset.top, content.height() + inset.bottom - height()); };
    QPointF offset = contentOffset();
    switch (position) {
    case UICollectionViewScrollPosition::top: offset.setY(alongY(frame->top() - section.top)); break;
    case UICollectionViewScrollPosition::bottom: offset.setY(alongY(frame->bottom() + section.bottom - height())); break;
    case UICollectionViewScrollPosition::centeredVertically: offset.setY(alongY(frame->center().y() - height() / 2.0)); break;
    case UICollectionViewScrollPosition::left: offset.setX(alongX(frame->left() - section.left)); break;
    case UICollectionViewScrollPosition::right: offset.setX(alongX(frame->right() + section.right - width())); break;
    case UICollectionViewScrollPosition::centeredHorizontally: offset.setX(alongX(frame->center().x() - width() / 2.0)); break;
    case UICollectionViewScrollPosition::none: break;
    }
    setContentOffset(offset, animated);
}

// Only hides and pools the cell; the caller must take it out of m_visible. Beyond the pool limit
// the cell is deleted once control is back in the event loop.
void UICollectionView::recycle(UICollectionViewCell* cell) {
    cell->hide();
    auto& pool = m_pool[cell->reuseIdentifier()];
    if (pool.size() < poolLimit) {
        pool.push_back(cell);
    } else {
        cell->deleteLater();
    }
}

void UICollectionView::layoutSubviews() {
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    if (size() != m_laidOutSize) {
        m_laidOutSize = size(); // lines wrap at the width (or height): lay out again
        m_layout->invalidateLayout();
    }
    m_layout->prepareIfNeeded(*this);
    const QSizeF size = m_layout->contentSize();
    if (size != contentSize()) {
        UIScrollView::setContentSize(size); // calls layoutContent again: guarded
    }
    // The binary search below needs these paths sorted, so a layout has to keep its items in index
    // path order.
    const auto wanted = m_layout->itemsIn(visibleBounds());
    // Cells that left are recycled before new ones are asked for, so that the same pass can use
    // them again.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    const auto source = dataSource();
    for (const IndexPath& path : wanted) {
        UICollectionViewCell* cell = cellForItem(path);
        if (!cell && source) {
            cell = source->cellForItem(*this, path);
            if (!cell) {
                // An item without a cell is not recorded, so the next layout asks for it again.
                continue;
            }
            m_visible[path] = cell;
        }
        if (!cell) {
            continue;
        }
        // The dereference relies on the path having come from this layout's itemsIn.
        QRectF frame = *m_layout->frameForItem(path);
        if (isHorizontallyMirrored()) {
            // Mirrors the frame within the content: at a width of 320, a frame from 10 to 110
            // moves to 210, which leaves the gap of 10 on the right.
            const double contentWidth = std::max<double>(contentView()->width(), width());
            frame.moveLeft(contentWidth - frame.right());
        }
        cell->setGeometry(frame.toRect());
        // A reused cell has been reset, so its selected state is set from m_selected on each pass.
        cell->setSelected(std::find(m_selected.begin(), m_selected.end(), path) != m_selected.end());
        cell->show();
    }
    layoutSupplementaryViews();
    m_inLayout = false;
}

void UICollectionView::layoutContent() {
    layoutSubviews();
}

// With multiple selection, a tap on a selected item deselects it; otherwise the tapped item is
// selected, and reported even if it was already. The delegate is called after the change, so it
// sees the new selection.
void UICollectionView::handleTap(UIGestureRecognizer& recognizer) {
    if (recognizer.state() != UIGestureRecognizer::State::ended || !m_allowsSelection) {
        return;
    }
    const auto path = indexPathForItem(contentPoint(recognizer.location(this)));
    if (!path) {
        return;
    }
    const auto delegate = this->delegate();
    const bool selected = std::find(m_selected.begin(), m_selected.end(), *path) != m_selected.end();
    if (m_allowsMultipleSelection && selected) {
        deselectItem(*path, true);
        if (delegate) {
            delegate->didDeselectItem(*this, *path);
        }
        return;
    }
    selectItem(*path, true, UICollectionViewScrollPosition::none);
    if (delegate) {
        delegate->didSelectItem(*this, *path);
    }
}

} // namespace Platform
