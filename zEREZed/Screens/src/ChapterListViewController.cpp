/*
 * Lists a book's flattened table of contents, scrolls to the chapter being read and reports the
 * chosen entry to a delegate before dismissing itself. The reader's current page leads to a spine
 * resource, and comparing that resource with those of the entries gives both the row to scroll to
 * and the row colours. The same rowText is used to draw a row and to measure it, which keeps the
 * heights right. The entries are copied once, when the view loads, and a null entry becomes a
 * blank row that cannot be chosen.
 */
#include <zEREZed/Screens/ChapterListViewController.h>

#include <zEREZed/ClockValue.h>
#include <zEREZed/Screens/ChapterListCell.h>
#include <zEREZed/ViewControllerHelpers.h>

#include <Platform/UI/UICollectionViewLayout.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zEREZed {

ChapterListViewController::ChapterListViewController(std::shared_ptr<EPUBReader> reader,
                                                     std::shared_ptr<ReaderConfiguration> readerConfig,
                                                     ePUB::BookPtr book,
                                                     const std::shared_ptr<EPUBReaderChapterListDelegate>& delegate)
    : m_delegate(delegate), m_book(std::move(book)), m_config(std::move(readerConfig)), m_reader(std::move(reader)) {}

// The cast holds because loadView creates a UITableView. Before the view is loaded the result is
// null.
Platform::UITableView* ChapterListViewController::tableView() const {
    return static_cast<Platform::UITableView*>(viewIfLoaded());
}

std::unique_ptr<QWidget> ChapterListViewController::loadView() {
    return std::make_unique<Platform::UITableView>();
}

void ChapterListViewController::viewDidLoad() {
    Platform::UIViewController::viewDidLoad();
    Platform::UITableView* table = tableView();
    table->registerCell<ChapterListCell>(reuseIdentifier);
    const bool night = m_reader->nightMode();
    Platform::setBackgroundColor(table, night ? m_config->nightModeMenuBackground : m_config->menuBackgroundColor);
    // Rows as tall as their text: a flow of full-width items, one under the other.
    auto layout = std::make_shared<Platform::UICollectionViewFlowLayout>();
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    table->setCollectionViewLayout(layout);
    // The entries are in place before the data source is set, so the first count the table asks
    // for is the full one. Without a book the list is empty.
    if (m_book) {
        m_tocItems = m_book->flatTableOfContents;
    }
    const auto self = std::static_pointer_cast<ChapterListViewController>(shared_from_this());
    table->setDataSource(self);
    table->setDelegate(self);
    std::weak_ptr<ChapterListViewController> weak = self;
    // The scroll waits for the next turn of the event loop, after the loading of the view has
    // finished. The list may be closed by then, hence the weak pointer.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (const auto list = weak.lock()) {
                list->scrollToCurrentChapter();
            }
        },
        Qt::QueuedConnection);
}

// The resource of the page on screen, or null when there is no reader centre, no book or no such
// page. Page numbers start at 1 and the spine at 0, so page 3 reads index 2, and page 0 becomes -1
// and is rejected.
ePUB::ResourcePtr ChapterListViewController::currentResource() const {
    const auto center = m_reader->readerCenter();
    if (!center || !m_book) {
        return nullptr;
    }
    const qint64 index = qint64(center->currentPageNumber()) - 1;
    if (index < 0 || index >= m_book->spine.spineReferences.size()) {
        return nullptr;
    }
    return m_book->spine.spineReferences.at(index).resource;
}

void ChapterListViewController::scrollToCurrentChapter() {
    const auto resource = currentResource();
    Platform::UITableView* table = tableView();
    if (!resource || !table) {
        return;
    }
    // Several entries can point into the same resource; the first of them wins.
    for (qsizetype row = 0; row < m_tocItems.size(); ++row) {
        if (m_tocItems.at(row) && m_tocItems.at(row)->resource == resource) {
            table->scrollToItem(Platform::IndexPath::forRow(int(row), 0),
                                Platform::UICollectionViewScrollPosition::centeredVertically, true);
            return;
        }
    }
}

// The trimmed title, followed by the playing time if the chapter has a media overlay. The time
// comes from the metadata entry that refines the overlay's id written with a leading #.
QString ChapterListViewController::rowText(const ePUB::TOCReference& entry) const {
    QString text = entry.title.value_or(QString()).trimmed();
    if (!entry.resource || !entry.resource->mediaOverlay || !m_book) {
        return text;
    }
    const QString refines = QLatin1Char('#') + *entry.resource->mediaOverlay;
    for (const auto& meta : m_book->metadata.metaAttributes) {
        if (meta.property != QStringLiteral("media:duration") || meta.refines != refines) {
            continue;
        }
        if (meta.value) {
            const double seconds = clockValueToSeconds(*meta.value);
            // Both parts are rounded down and hours are not split off: 125.4 seconds read 02:05
            // and 3725 seconds read 62:05.
            const double minutes = std::floor(seconds / 60);
            const double rest = std::floor(std::fmod(seconds, 60));
            text += QStringLiteral(" - ") + QString::asprintf("%02.f:%02.f", minutes, rest);
        }
        // The first duration for this overlay ends the search, even if it has no value.
        break;
    }
    return text;
}

// No colour when the current chapter or the entry's resource is unknown; the row then keeps the
// colour that the cell's setup gave it. All entries sharing the current resource get the selected
// colour.
std::optional<QColor> ChapterListViewController::rowTextColor(const ePUB::TOCReference& entry) const {
    const auto current = currentResource();
    if (!current || !entry.resource) {
        return std::nullopt;
    }
    return entry.resource == current ? m_config->menuTextColorSelected : m_config->menuTextColor;
}

int ChapterListViewController::numberOfItems(Platform::UICollectionView&, int) {
    return int(m_tocItems.size());
}

// The row as an index into m_tocItems, or -1 if it is out of range or its entry is null. Callers
// test for a negative value before they read the entry.
int ChapterListViewController::entryRow(const Platform::IndexPath& path) const {
    return path.row() >= 0 && path.row() < m_tocItems.size() && m_tocItems.at(path.row()) ? path.row() : -1;
}

Platform::UICollectionViewCell* ChapterListViewController::cellForItem(Platform::UICollectionView& collectionView,
                                                                      const Platform::IndexPath& path) {
    auto* cell = static_cast<ChapterListCell*>(collectionView.dequeueReusableCell(reuseIdentifier, path));
    // Comes before any text or colour is set, since it puts the label back into the cell and
    // resets its colour.
    cell->setup(*m_config);
    cell->setSeparatorColor(m_reader->nightMode() ? m_config->nightModeSeparatorColor : m_config->menuSeparatorColor);
    const int row = entryRow(path);
    if (row < 0) {
        cell->indexLabel()->clear();
        return cell;
    }
    const ePUB::TOCReference& entry = *m_tocItems.at(row);
    cell->indexLabel()->setText(rowText(entry));
    if (const auto color = rowTextColor(entry)) {
        QPalette palette = cell->indexLabel()->palette();
        palette.setColor(QPalette::WindowText, *color);
        cell->indexLabel()->setPalette(palette);
    }
    // Entries with nested ones are shaded; the cell itself stays clear.
    Platform::setBackgroundColor(cell->contentView(), entry.children.isEmpty()
                                                          ? std::optional<QColor>()
                                                          : std::optional<QColor>(QColor::fromRgbF(0.7f, 0.7f, 0.7f, 0.1f)));
    Platform::setBackgroundColor(cell, std::nullopt);
    return cell;
}

// Measures the text at the width the label will have. The 30 and 32 are twice the cell's margins
// of 15 and 16: in a table 320 wide the text wraps at 290, and a text 24 high gives a row of 56.
std::optional<QSizeF> ChapterListViewController::sizeForItem(Platform::UICollectionView& collectionView,
                                                             Platform::UICollectionViewLayout&,
                                                             const Platform::IndexPath& path) {
    const int row = entryRow(path);
    const double width = collectionView.width();
    const QString text = row < 0 ? QString() : rowText(*m_tocItems.at(row));
    const int textWidth = std::max(1, int(width) - 30);
    // The rectangle is high enough never to limit the text. An empty text is measured as a space,
    // so a blank row is still one line high.
    const QRect bounds = QFontMetrics(ChapterListCell::labelFont())
                             .boundingRect(QRect(0, 0, textWidth, INT_MAX / 2), Qt::TextWordWrap,
                                           text.isEmpty() ? QStringLiteral(" ") : text);
    return QSizeF(width, bounds.height() + 32);
}

// Tells the delegate about the choice first, then dismisses the list, and reports the end of the
// dismissal separately. If the delegate is gone, the list closes all the same.
void ChapterListViewController::didSelectItem(Platform::UICollectionView& collectionView,
                                              const Platform::IndexPath& path) {
    const int row = entryRow(path);
    if (row < 0) {
        return;
    }
    const ePUB::TOCReferencePtr entry = m_tocItems.at(row);
    if (const auto delegate = m_delegate.lock()) {
        delegate->chapterList(*this, path, entry);
    }
    collectionView.deselectItem(path, true);
    // The list lives until its dismissal has ended, to tell the delegate.
    auto self = std::static_pointer_cast<ChapterListViewController>(shared_from_this());
    zEREZed::dismiss(*this, [self] {
        // Locked anew, because the delegate may have gone away while the list was being dismissed.
        if (const auto delegate = self->m_delegate.lock()) {
            delegate->chapterListWithDidDismissedChapterList(*self);
        }
    });
}

} // namespace zEREZed
