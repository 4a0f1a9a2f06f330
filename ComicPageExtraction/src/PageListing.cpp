#include "PageListing.h"

#include "EntryPath.h"

#include <ComicFileFormats/ComicPageImageSupportedExtension.h>
#include <Fundrel/StringPath.h>

#include <QCollator>

#include <algorithm>

namespace ComicPageExtraction::detail {

namespace {
bool isPageImageName(const QString& fileName) {
    const QString extension = Fundrel::pathExtension(fileName).toLower();
    return ComicFileFormats::ComicPageImageSupportedExtension::fromRawValue(extension).has_value() &&
           !Fundrel::lastPathComponent(fileName).startsWith(QLatin1Char('.'));
}
} // namespace

QList<ListedPage> orderedPageEntries(const QList<FilePacking::AnyFileInfo>& entries) {
    QList<ListedPage> pages;
    for (const FilePacking::AnyFileInfo& entry : entries) {
        if (!entry || !isPageImageName(entry->fileName())) {
            continue;
        }
        // A path that leaves the extraction folder is never a page.
        std::optional<QString> entryPath = normalisedEntryPath(entry->archivePath());
        if (!entryPath) {
            continue;
        }
        // Keyed by the normalised path, so that "./" and "a/../" prefixes do not decide the order.
        pages.append({SortableFileInfo(entry, *entryPath), std::move(*entryPath)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(pages.begin(), pages.end(), [&collator](const ListedPage& a, const ListedPage& b) {
        return collator.compare(a.record.sortableFileName(), b.record.sortableFileName()) < 0;
    });
    return pages;
}

} // namespace ComicPageExtraction::detail
