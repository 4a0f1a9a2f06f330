/*
 * Answers where items and headers lie from the frames that a layout has prepared, and prepares
 * them for a flow layout that fills lines and wraps them. The flow layout's prepare rebuilds the
 * lists from the collection view's cached counts and the delegate's sizes; the lookups only read
 * those lists. Items must stay sorted by index path, which prepare achieves by walking sections
 * and items in order.
 */
#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UICollectionViewLayout.h>

#include <algorithm>

namespace Platform {

// A binary search over the sorted items; a path that was not laid out gives nothing.
std::optional<QRectF> UICollectionViewLayout::frameForItem(const IndexPath& path) const {
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), path,
                                     [](const Item& item, const IndexPath& p) { return item.path < p; });
    if (it == m_items.end() || it->path != path) {
        return std::nullopt;
    }
    return it->frame;
}

UIEdgeInsets UICollectionViewLayout::insetForSection(int section) const {
    return section >= 0 && std::size_t(section) < m_sectionInsets.size() ? m_sectionInsets[std::size_t(section)]
                                                                          : UIEdgeInsets{};
}

// Looks at every item and returns paths in the order of m_items. Frames that only touch the
// rectangle's edge do not count, nor do frames with no width or height.
std::vector<IndexPath> UICollectionViewLayout::itemsIn(const QRectF& rect) const {
    std::vector<IndexPath> paths;
    for (const Item& item : m_items) {
        if (item.frame.intersects(rect)) {
            paths.push_back(item.path);
        }
    }
    return paths;
}

std::optional<QRectF> UICollectionViewLayout::frameForSupplementaryView(const QString& kind, int section) const {
    for (const Supplementary& view : m_supplementary) {
        if (view.kind == kind && view.section == section) {
            return view.frame;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<QString, int>> UICollectionViewLayout::supplementaryViewsIn(const QRectF& rect) const {
    std::vector<std::pair<QString, int>> views;
    for (const Supplementary& view : m_supplementary) {
        if (view.frame.intersects(rect)) {
            views.emplace_back(view.kind, view.section);
        }
    }
    return views;
}

void UICollectionViewFlowLayout::prepare(UICollectionView& collectionView) {
    m_items.clear();
    m_supplementary.clear();
    m_sectionInsets.clear();
    const bool vertical = scrollDirection == ScrollDirection::vertical;
    // Null when there is no delegate or it is of another kind; the layout's own sizes and insets
    // then apply, as they do for each question the delegate leaves unanswered.
    const auto flowDelegate = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(collectionView.delegate());
    // Along: the scrolling direction; across: the other one, whose extent lines wrap at.
    const double extent = vertical ? collectionView.width() : collectionView.height();
    double along = 0;
    for (int section = 0; section < collectionView.numberOfSections(); ++section) {
        UIEdgeInsets inset = sectionInset;
        if (flowDelegate) {
            inset = flowDelegate->insetForSection(collectionView, *this, section).value_or(inset);
        }
        // One entry for each section, so that insetForSection can index by section number.
        m_sectionInsets.push_back(inset);
        QSizeF header = headerReferenceSize;
        if (flowDelegate) {
            header = flowDelegate->referenceSizeForHeader(collectionView, *this, section).value_or(header);
        }
        // Only the size along the scrolling direction counts: the header spans the full extent,
        // outside the section's insets, and a thickness of 0 means no header.
        if (const double thickness = vertical ? header.height() : header.width(); thickness > 0) {
            m_supplementary.push_back({UICollectionView::elementKindSectionHeader, section,
                                       vertical ? QRectF(0, along, extent, thickness) : QRectF(along, 0, thickness, extent)});
            along += thickness;
        }
        const double startAcross = vertical ? inset.left : inset.top;
        const double endAcross = extent - (vertical ? inset.right : inset.bottom);
        along += vertical ? inset.top : inset.left;
        double across = startAcross;
        double lineThickness = 0;
        const int count = collectionView.numberOfItems(section);
        for (int item = 0; item < count; ++item) {
            const IndexPath path{section, item};
            QSizeF size = itemSize;
            if (flowDelegate) {
                size = flowDelegate->sizeForItem(collectionView, *this, path).value_or(size);
            }
            const double sizeAcross = vertical ? size.width() : size.height();
            const double sizeAlong = vertical ? size.height() : size.width();
            // The first item of a line never wraps, so one too large for the line still gets
            // placed. With an extent of 320, no insets, items 100 wide and a spacing of 10, items
            // start at 0, 110 and 220; the third ends exactly at 320 and fits, and the fourth
            // wraps.
            if (across > startAcross && across + sizeAcross > endAcross) {
                along += lineThickness + minimumLineSpacing;
                across = startAcross;
                lineThickness = 0;
            }
            const QRectF frame = vertical ? QRectF(across, along, size.width(), size.height())
                                          : QRectF(along, across, size.width(), size.height());
            m_items.push_back({path, frame});
            across += sizeAcross + minimumInteritemSpacing;
            // The thickest item sets how far the next line moves on.
            lineThickness = std::max(lineThickness, sizeAlong);
        }
        // Closes the last line without line spacing. An empty section adds just its insets here
        // and above, besides any header.
        along += lineThickness + (vertical ? inset.bottom : inset.right);
    }
    m_contentSize = vertical ? QSizeF(extent, along) : QSizeF(along, extent);
}

} // namespace Platform
