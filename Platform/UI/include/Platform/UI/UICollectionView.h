#pragma once

#include <Platform/UI/IndexPath.h>
#include <Platform/UI/UICollectionViewLayout.h>
#include <Platform/UI/UIScrollView.h>

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

class UICollectionView;

/// A cell: a view the collection view owns and reuses. Put content in `contentView`.
class UICollectionViewCell : public QWidget {
public:
    explicit UICollectionViewCell(QWidget* parent = nullptr);
    QWidget* contentView() const { return m_contentView; }
    const QString& reuseIdentifier() const { return m_reuseIdentifier; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    /// Called before the cell is handed out again: resets what the last item set.
    virtual void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class UICollectionView;
    QWidget* m_contentView;
    QString m_reuseIdentifier;
    bool m_selected = false;
    bool m_highlighted = false;
};

/// A supplementary view (a section header): reusable as cells are.
using UICollectionReusableView = UICollectionViewCell;

/// Counts and cells of a collection view. `numberOfSections` answers none when the data
/// source does not give it (one section then).
class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int numberOfItems(UICollectionView& collectionView, int section) = 0;
    virtual UICollectionViewCell* cellForItem(UICollectionView& collectionView, const IndexPath& path) = 0;
    virtual std::optional<int> numberOfSections(UICollectionView&) { return std::nullopt; }
    /// The supplementary view of `kind` (a header) for the section of `path` (item 0),
    /// dequeued with `dequeueReusableSupplementaryView`; none: nothing shows there.
    virtual UICollectionReusableView* viewForSupplementaryElement(UICollectionView& collectionView, const QString& kind,
                                                                  const IndexPath& path) {
        (void)collectionView;
        (void)kind;
        (void)path;
        return nullptr;
    }
};

/// What the collection view tells about selection.
class UICollectionViewDelegate {
public:
    virtual ~UICollectionViewDelegate() = default;
    virtual void didSelectItem(UICollectionView&, const IndexPath&) {}
    virtual void didDeselectItem(UICollectionView&, const IndexPath&) {}
};

/// A delegate that also sizes a flow layout's items and sections; none: not answered.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<QSizeF> sizeForItem(UICollectionView&, UICollectionViewLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets> insetForSection(UICollectionView&, UICollectionViewLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<QSizeF> referenceSizeForHeader(UICollectionView&, UICollectionViewLayout&, int) {
        return std::nullopt;
    }
};

/// Where an item lands when scrolled to or selected.
enum class UICollectionViewScrollPosition { none, top, centeredVertically, bottom, left, centeredHorizontally, right };

/// A scrolling grid of cells from a data source, placed by a layout. Cells are registered
/// by reuse identifier (a factory per identifier) and dequeued by the data source; cells that
/// leave the visible part go back to a bounded pool (selected cells too: the selection is
/// kept by index path). A tap selects (or, with multiple selection, toggles) the item under
/// it and tells the delegate. Data source and delegate are held weakly. Main thread only.
class UICollectionView : public UIScrollView {
public:
    using CellFactory = std::function<std::unique_ptr<UICollectionViewCell>()>;
    /// The kind of section headers.
    static inline const QString elementKindSectionHeader = QStringLiteral("UICollectionElementKindSectionHeader");

    explicit UICollectionView(std::shared_ptr<UICollectionViewLayout> layout, QWidget* parent = nullptr);
    ~UICollectionView() override;

    UICollectionViewLayout& collectionViewLayout() const { return *m_layout; }
    const std::shared_ptr<UICollectionViewLayout>& layoutObject() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout);

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);

    void registerCell(const QString& reuseIdentifier, CellFactory factory);
    template <class Cell>
    void registerCell(const QString& reuseIdentifier) {
        registerCell(reuseIdentifier, [] { return std::make_unique<Cell>(); });
    }
    bool isRegistered(const QString& reuseIdentifier) const { return m_factories.count(reuseIdentifier) != 0; }
    /// A pooled cell of that identifier, else a new one. Throws `std::invalid_argument` for an
    /// identifier never registered.
    UICollectionViewCell* dequeueReusableCell(const QString& reuseIdentifier, const IndexPath& path);

    /// Supplementary views (headers) by kind and reuse identifier.
    void registerSupplementaryView(const QString& kind, const QString& reuseIdentifier, CellFactory factory);
    template <class View>
    void registerSupplementaryView(const QString& kind, const QString& reuseIdentifier) {
        registerSupplementaryView(kind, reuseIdentifier, [] { return std::make_unique<View>(); });
    }
    /// A pooled view of that kind and identifier, else a new one. Throws
    /// `std::invalid_argument` for one never registered.
    UICollectionReusableView* dequeueReusableSupplementaryView(const QString& kind, const QString& reuseIdentifier,
                                                               const IndexPath& path);
    /// The supplementary view of `kind` shown for `section`, if any.
    UICollectionReusableView* supplementaryView(const QString& kind, int section) const;

    /// Reads the counts again and rebuilds the visible cells.
    void reloadData();
    /// Items the data source has gained or lost (it already counts them so): the other items
    /// move to their new places, new ones fade in and removed ones fade out, in 0.3 s (at once
    /// without animations). Index paths of deletions are the old ones, of insertions the new.
    void insertItems(const std::vector<IndexPath>& paths);
    void deleteItems(const std::vector<IndexPath>& paths);
    /// Runs `updates` (insertions and deletions) as one animated change; `completion` runs
    /// once when it has ended (false when it was cut short).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    int numberOfSections() const;
    int numberOfItems(int section) const;

    std::vector<UICollectionViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const UICollectionViewCell* cell) const;
    UICollectionViewCell* cellForItem(const IndexPath& path) const;
    std::optional<IndexPath> indexPathForItem(QPointF pointInContent) const;

    bool allowsSelection() const { return m_allowsSelection; }
    /// Turning selection off clears it.
    void setAllowsSelection(bool allows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    /// Selects (none: clears the selection); the delegate is not told, as for code.
    void selectItem(std::optional<IndexPath> path, bool animated, UICollectionViewScrollPosition position);
    void deselectItem(const IndexPath& path, bool animated);
    /// In selection order.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return m_selected; }

    void scrollToItem(const IndexPath& path, UICollectionViewScrollPosition position, bool animated);
    /// Lays the cells out now.
    void layoutSubviews();

protected:
    void layoutContent() override;
    /// A tap on the list: selects (or deselects) the item under it and tells the delegate.
    virtual void handleTap(UIGestureRecognizer& recognizer);

private:
    void recycle(UICollectionViewCell* cell);
    void applyUpdates(std::vector<IndexPath> deleted, std::vector<IndexPath> inserted, std::function<void(bool)> completion);
    void layoutSupplementaryViews();
    void refreshCounts();

    std::shared_ptr<UICollectionViewLayout> m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_delegate;
    std::map<QString, CellFactory> m_factories;
    std::map<QString, std::vector<UICollectionViewCell*>> m_pool;
    std::map<IndexPath, UICollectionViewCell*> m_visible;
    std::map<std::pair<QString, QString>, CellFactory> m_supplementaryFactories; // (kind, identifier)
    std::map<std::pair<QString, int>, UICollectionReusableView*> m_visibleSupplementary;
    std::map<std::pair<QString, QString>, std::vector<UICollectionReusableView*>> m_supplementaryPool;
    struct Batch {
        std::vector<IndexPath> deleted;
        std::vector<IndexPath> inserted;
    };
    std::optional<Batch> m_batch;
    std::vector<int> m_counts;
    std::vector<IndexPath> m_selected;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_inLayout = false;
    QSize m_laidOutSize;
};

} // namespace Platform
