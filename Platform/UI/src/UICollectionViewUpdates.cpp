// Section headers (supplementary views) and animated insertions and deletions of items.
#include <Platform/UI/UICollectionView.h>

#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QPointer>

#include <algorithm>
#include <set>

namespace Platform {

void UICollectionView::registerSupplementaryView(const QString& kind, const QString& reuseIdentifier, CellFactory factory) {
    m_supplementaryFactories[{kind, reuseIdentifier}] = std::move(factory);
}

// Reuses a view from the pool for the same kind and identifier before it calls a factory;
// layoutSupplementaryViews fills those pools with views that left the screen. With an empty pool
// and no registered factory it throws std::invalid_argument. The index path plays no part in the
// choice.
UICollectionReusableView* UICollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                                            const QString& reuseIdentifier,
                                                                            const IndexPath&) {
    auto& pool = m_supplementaryPool[{kind, reuseIdentifier}];
    if (!pool.empty()) {
        UICollectionReusableView* view = pool.back();
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    const auto factory = m_supplementaryFactories.find({kind, reuseIdentifier});
    if (factory == m_supplementaryFactories.end()) {
        throw std::invalid_argument("UICollectionView: no " + kind.toStdString() + " registered as " +
                                    reuseIdentifier.toStdString());
    }
    std::unique_ptr<UICollectionReusableView> made = factory->second();
    // layoutSupplementaryViews reads this identifier back to choose the pool a retired view goes
    // to, so it must match the key used for the lookup above.
    made->m_reuseIdentifier = reuseIdentifier;
    made->setParent(contentView());
    return made.release(); // owned by the content view from now on
}

UICollectionReusableView* UICollectionView::supplementaryView(const QString& kind, int section) const {
    const auto found = m_visibleSupplementary.find({kind, section});
    return found == m_visibleSupplementary.end() ? nullptr : found->second;
}

// Brings the headers on screen in line with the layout: views no longer wanted are hidden and
// pooled, missing ones are requested from the data source, then each is placed. Retiring comes
// first so that a header that has just scrolled out can serve a section scrolling in during the
// same pass.
void UICollectionView::layoutSupplementaryViews() {
    const auto wanted = m_layout->supplementaryViewsIn(visibleBounds());
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            it->second->hide();
            m_supplementaryPool[{it->first.first, it->second->reuseIdentifier()}].push_back(it->second);
            it = m_visibleSupplementary.erase(it);
        } else {
            ++it;
        }
    }
    const auto source = dataSource();
    for (const auto& key : wanted) {
        UICollectionReusableView* view = supplementaryView(key.first, key.second);
        // Without a data source, views already on screen are still repositioned, but no new ones
        // are made.
        if (!view && source) {
            view = source->viewForSupplementaryElement(*this, key.first, IndexPath{key.second, 0});
            if (!view) {
                continue;
            }
            m_visibleSupplementary[key] = view;
        }
        if (!view) {
            continue;
        }
        // The result is dereferenced directly, so the layout must have a frame for every key it
        // returned from supplementaryViewsIn.
        QRectF frame = *m_layout->frameForSupplementaryView(key.first, key.second);
        if (isHorizontallyMirrored()) {
            // Mirrors the frame across the wider of content and view. With a width of 320, a frame
            // at x 10 and 100 wide has its right edge at 110, so it moves to x 210 and keeps its
            // distance of 10, now from the right edge.
            const double contentWidth = std::max<double>(contentView()->width(), width());
            frame.moveLeft(contentWidth - frame.right());
        }
        view->setGeometry(frame.toRect());
        view->show();
    }
}

// Inside performBatchUpdates the paths are only recorded; outside it they are applied and animated
// at once. They name places in the numbering after the update, whereas deleteItems takes places in
// the numbering before it.
void UICollectionView::insertItems(const std::vector<IndexPath>& paths) {
    if (m_batch) {
        m_batch->inserted.insert(m_batch->inserted.end(), paths.begin(), paths.end());
        return;
    }
    applyUpdates({}, paths, {});
}

void UICollectionView::deleteItems(const std::vector<IndexPath>& paths) {
    if (m_batch) {
        m_batch->deleted.insert(m_batch->deleted.end(), paths.begin(), paths.end());
        return;
    }
    applyUpdates(paths, {}, {});
}

// Gathers the insertions and deletions made by the callback and applies them in one applyUpdates
// call, so they share one layout pass and one animation.
void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    if (m_batch) { // nested: part of the outer batch
        if (updates) {
            updates();
        }
        if (completion) {
            animate(0, [] {}, std::move(completion)); // from the main queue, as always
        }
        return;
    }
    m_batch.emplace();
    try {
        if (updates) {
            updates();
        }
    } catch (...) {
        // A throwing callback discards what was recorded. If the batch stayed open, later
        // insertions and deletions would be collected and not applied.
        m_batch.reset();
        throw;
    }
    // The batch is taken out and closed before it is applied, so an insertItems or deleteItems
    // call made during applyUpdates takes effect directly.
    Batch batch = std::move(*m_batch);
    m_batch.reset();
    applyUpdates(std::move(batch.deleted), std::move(batch.inserted), std::move(completion));
}

namespace {

// Where an item of the old counts goes: none when deleted. Survivors keep their order and
// fill the places that are not new.
std::map<IndexPath, IndexPath> moves(const std::vector<int>& oldCounts, const std::vector<int>& newCounts,
                                     const std::set<IndexPath>& deleted, const std::set<IndexPath>& inserted) {
    std::map<IndexPath, IndexPath> result;
    // Sections beyond the shorter list get no entries, so applyUpdates treats their items as
    // deleted.
    for (int section = 0; section < int(std::min(oldCounts.size(), newCounts.size())); ++section) {
        int next = 0;
        for (int item = 0; item < oldCounts[section]; ++item) {
            if (deleted.count({section, item})) {
                continue;
            }
            // Steps over places reserved for new items. With four old items, item 1 deleted, a new
            // item at 0 and four items afterwards, old 0 goes to 1, old 2 to 2 and old 3 to 3.
            while (inserted.count({section, next})) {
                ++next;
            }
            if (next < newCounts[section]) {
                result[{section, item}] = {section, next++};
            }
        }
    }
    return result;
}

} // namespace

// Works from the end state backwards: it rekeys cells and selection, lays everything out at the
// final places, puts moved cells back at their old frames and animates them forward again. The old
// counts must be copied before refreshCounts replaces them.
void UICollectionView::applyUpdates(std::vector<IndexPath> deleted, std::vector<IndexPath> inserted,
                                    std::function<void(bool)> completion) {
    const std::set<IndexPath> gone(deleted.begin(), deleted.end());
    const std::set<IndexPath> added(inserted.begin(), inserted.end());
    const std::vector<int> oldCounts = m_counts;
    refreshCounts();
    const auto moved = moves(oldCounts, m_counts, gone, added);

    // The cells on screen follow their items; those of deleted items leave.
    std::map<IndexPath, UICollectionViewCell*> visible;
    // Keyed by cell, since a cell's index path may change in this update while the cell itself
    // stays the same.
    std::map<UICollectionViewCell*, QRect> oldFrames;
    std::vector<QPointer<UICollectionViewCell>> leaving;
    for (const auto& [path, cell] : m_visible) {
        oldFrames[cell] = cell->geometry();
        if (const auto to = moved.find(path); to != moved.end()) {
            visible[to->second] = cell;
        } else {
            leaving.emplace_back(cell);
        }
    }
    m_visible = std::move(visible);
    std::vector<IndexPath> selected;
    // The selection follows its items to their new paths; a deleted item drops out of it.
    for (const IndexPath& path : m_selected) {
        if (const auto to = moved.find(path); to != moved.end()) {
            selected.push_back(to->second);
        }
    }
    m_selected = std::move(selected);
    m_layout->invalidateLayout();
    layoutSubviews(); // every cell at its new place, new ones made

    std::vector<std::pair<UICollectionViewCell*, QRect>> moving;
    std::vector<UICollectionViewCell*> appearing;
    // A cell that was on screen before starts again from its old frame, and a cell for an inserted
    // item starts transparent. A cell that is neither, such as one for an existing item pulled
    // into view by a deletion, appears in place without animation.
    for (const auto& [path, cell] : m_visible) {
        if (const auto old = oldFrames.find(cell); old != oldFrames.end()) {
            if (old->second != cell->geometry()) {
                moving.emplace_back(cell, cell->geometry());
                cell->setGeometry(old->second);
            }
        } else if (added.count(path)) {
            appearing.push_back(cell);
            setAlpha(cell, 0);
        }
    }
    QPointer<UICollectionView> guard = this;
    // This block refers to the local lists, so it has to run before animate returns. The
    // completion runs later and therefore holds its own copies, with guarded pointers because the
    // view or a cell may be gone by then.
    animate(0.3, 0, UIViewAnimationOptions::none, [&] {
        for (const auto& [cell, frame] : moving) {
            setFrame(cell, frame);
        }
        for (UICollectionViewCell* cell : appearing) {
            setAlpha(cell, 1);
        }
        for (const auto& cell : leaving) {
            setAlpha(cell, 0);
        }
    }, [guard, leaving, completion = std::move(completion)](bool finished) {
        for (const auto& cell : leaving) {
            if (guard && cell) {
                // The fade left the cell transparent; its alpha must be restored before recycling,
                // or it would come back invisible for another item.
                setAlpha(cell, 1);
                guard->recycle(cell);
            }
        }
        if (completion) {
            completion(finished);
        }
    });
}

} // namespace Platform
