#pragma once

#include <ComicPageExtraction/SortableFileInfo.h>

#include <QList>

namespace ComicPageExtraction::detail {

/// One page entry of a listing, with its path made safe to join to the extraction folder.
struct ListedPage {
    SortableFileInfo record;
    QString entryPath;
};

/// The page entries of an archive listing, in page order. An entry is a page when the
/// lower-cased extension of its file name is a page-image extension, its file name does not
/// begin with "." (hidden files, "._" resource forks), and its path stays inside the
/// extraction folder. Pages are ordered by their sort keys with a localized, case-insensitive
/// comparison; equal keys keep the listing order. Pure; any thread.
QList<ListedPage> orderedPageEntries(const QList<FilePacking::AnyFileInfo>& entries);

} // namespace ComicPageExtraction::detail
