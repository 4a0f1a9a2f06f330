#pragma once

#include <zEREZed/Book.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderConfiguration.h>

#include <Platform/UI/UICollectionView.h>
#include <Platform/UI/UITableView.h>
#include <Platform/UI/UIViewController.h>

#include <QList>

#include <memory>

namespace zEREZed {

class ChapterListViewController;

/// Told which entry of the chapter list was chosen, and when the list has gone. Held weakly.
class EPUBReaderChapterListDelegate {
public:
    virtual ~EPUBReaderChapterListDelegate() = default;
    virtual void chapterList(ChapterListViewController& chapterList, const Platform::IndexPath& indexPath,
                             const ePUB::TOCReferencePtr& tocReference) = 0;
    virtual void chapterListWithDidDismissedChapterList(ChapterListViewController& chapterList) = 0;
};

/// The book's flattened table of contents, one row per entry, with each entry's media-overlay
/// duration when the book gives one. Entries of the chapter being read are marked, and the
/// list scrolls to the first of them when it opens. Choosing a row tells the delegate and
/// closes the presented switcher. Main thread only.
class ChapterListViewController final : public Platform::UIViewController,
                                        public Platform::UICollectionViewDataSource,
                                        public Platform::UICollectionViewDelegateFlowLayout {
public:
    static inline const QString reuseIdentifier = QStringLiteral("com.zEREZed.Cell.ReuseIdentifier");

    ChapterListViewController(std::shared_ptr<EPUBReader> reader, std::shared_ptr<ReaderConfiguration> readerConfig,
                              ePUB::BookPtr book, const std::shared_ptr<EPUBReaderChapterListDelegate>& delegate);

    std::shared_ptr<EPUBReaderChapterListDelegate> delegate() const { return m_delegate.lock(); }
    /// The rows; empty until the view loads.
    const QList<ePUB::TOCReferencePtr>& tocItems() const { return m_tocItems; }
    Platform::UITableView* tableView() const;

    /// A row's text: the trimmed title, with " - mm:ss" of its media-overlay duration.
    QString rowText(const ePUB::TOCReference& entry) const;
    /// A row's text colour: selected for an entry of the chapter being read, plain for any
    /// other entry with a resource; none when there is no current chapter to compare with.
    std::optional<QColor> rowTextColor(const ePUB::TOCReference& entry) const;
    /// Scrolls the first entry of the chapter being read to the middle of the list.
    void scrollToCurrentChapter();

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
    /// The resource of the page on screen; null without a reader centre or outside the spine.
    ePUB::ResourcePtr currentResource() const;
    int entryRow(const Platform::IndexPath& path) const;

    std::weak_ptr<EPUBReaderChapterListDelegate> m_delegate;
    QList<ePUB::TOCReferencePtr> m_tocItems;
    ePUB::BookPtr m_book;
    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
};

} // namespace zEREZed
