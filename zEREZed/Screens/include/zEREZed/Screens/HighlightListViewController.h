#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/Highlight.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UITableView.h>
#include <Platform/UI/UIViewController.h>

#include <QList>
#include <QTextDocument>

#include <memory>

namespace zEREZed {

/// The highlights of the open book, one row each: the date in capitals, the passage in the
/// highlight's style and the note (at most three lines). Choosing a row turns the reader to
/// the highlight and closes the switcher; deleting one takes it off the list and, when its
/// page is on screen, off the page. Main thread only.
class HighlightListViewController final : public Platform::UIViewController,
                                          public Platform::UICollectionViewDataSource,
                                          public Platform::UICollectionViewDelegateFlowLayout {
public:
    static inline const QString reuseIdentifier = QStringLiteral("com.zEREZed.Cell.ReuseIdentifier");
    /// The tags by which a row's labels are found again when its cell is reused.
    static constexpr int dateTag = 456;
    static constexpr int passageTag = 123;
    static constexpr int noteTag = 789;
    enum class EditingStyle { none, delete_, insert };

    HighlightListViewController(std::shared_ptr<EPUBReader> reader, std::shared_ptr<ReaderConfiguration> readerConfig);
    ~HighlightListViewController() override;

    /// The rows; filled from the highlight store when the view loads.
    QList<std::shared_ptr<Highlight>> highlights;
    Platform::UITableView* tableView() const;

    /// The book id the store is asked for: the name of the book of the reader container's
    /// reader (else this reader's) without its extension; empty without a named book.
    QString bookId() const;
    /// The passage with its attributes, laid out `width` points wide.
    std::unique_ptr<QTextDocument> passageDocument(const Highlight& highlight, double width) const;
    /// The row height of a highlight in a list `width` points wide.
    double rowHeight(const Highlight& highlight, double width) const;
    /// A row's label by tag; null when the cell has none.
    static QWidget* labelWithTag(const Platform::UICollectionViewCell& cell, int tag);

    /// Deletes the row (for the delete style and a row of the list).
    void commit(EditingStyle style, const Platform::IndexPath& path);

    // Table data source and delegate.
    int numberOfItems(Platform::UICollectionView& collectionView, int section) override;
    Platform::UICollectionViewCell* cellForItem(Platform::UICollectionView& collectionView,
                                                const Platform::IndexPath& path) override;
    std::optional<QSizeF> sizeForItem(Platform::UICollectionView& collectionView, Platform::UICollectionViewLayout&,
                                      const Platform::IndexPath& path) override;
    void didSelectItem(Platform::UICollectionView& collectionView, const Platform::IndexPath& path) override;

protected:
    std::unique_ptr<QWidget> loadView() override;
    void viewDidLoad() override;

private:
    struct ResizeFilter;
    bool inside(const Platform::IndexPath& path) const {
        return path.row() >= 0 && path.row() < highlights.size() && highlights.at(path.row());
    }

    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    std::unique_ptr<ResizeFilter> m_resizeFilter;
};

} // namespace zEREZed
