#pragma once

#include <Platform/UI/IndexPath.h>
#include <Platform/UI/UIGeometry.h>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace Platform {

class UICollectionView;

/// Places the items of a collection view. Lazy: `invalidateLayout` marks it dirty and the
/// next read (by the collection view) lays it out again with `prepare`.
class UICollectionViewLayout {
public:
    virtual ~UICollectionViewLayout() = default;

    void invalidateLayout() { m_valid = false; }
    bool isValid() const { return m_valid; }
    /// Lays out every item of `collectionView` (its counts and its width and height).
    void prepareIfNeeded(UICollectionView& collectionView) {
        if (!m_valid) {
            prepare(collectionView);
            m_valid = true;
        }
    }

    QSizeF contentSize() const { return m_contentSize; }
    /// The frame of an item, none when the layout does not have it.
    std::optional<QRectF> frameForItem(const IndexPath& path) const;
    /// The items whose frames intersect `rect`, in index order.
    std::vector<IndexPath> itemsIn(const QRectF& rect) const;
    /// The inset around a section's items (zero for layouts without insets).
    UIEdgeInsets insetForSection(int section) const;
    /// The frame of a section's supplementary view of `kind` (a header), none without one.
    std::optional<QRectF> frameForSupplementaryView(const QString& kind, int section) const;
    /// The supplementary views (kind, section) whose frames intersect `rect`.
    std::vector<std::pair<QString, int>> supplementaryViewsIn(const QRectF& rect) const;

protected:
    virtual void prepare(UICollectionView& collectionView) = 0;
    struct Item {
        IndexPath path;
        QRectF frame;
    };
    std::vector<Item> m_items;
    struct Supplementary {
        QString kind;
        int section;
        QRectF frame;
    };
    std::vector<Supplementary> m_supplementary;
    std::vector<UIEdgeInsets> m_sectionInsets; // by section, where the layout has them
    QSizeF m_contentSize;

private:
    bool m_valid = false;
};

/// Items in lines: rows that wrap for vertical scrolling, columns for horizontal. Sizes and
/// section insets come from the flow delegate when it answers, else from these values.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    enum class ScrollDirection { vertical, horizontal };

    QSizeF itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::vertical;
    /// Each section's header (of kind `UICollectionView::elementKindSectionHeader`) before its
    /// inset: its height counts for vertical scrolling, its width for horizontal; it spans the
    /// other way. Zero: no header. The flow delegate may answer per section.
    QSizeF headerReferenceSize{0, 0};

protected:
    void prepare(UICollectionView& collectionView) override;
};

} // namespace Platform
