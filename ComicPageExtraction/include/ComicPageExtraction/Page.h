#pragma once

#include <ComicPageExtraction/SortableFileInfo.h>

#include <FileSystem/Path.h>

namespace ComicPageExtraction {

/// One page of an archive in page order. A value; any thread.
struct Page {
    /// Keeps the record's engine entry, file name and sort key.
    Page(qint64 index, CoreFileSystem::Path imagePath, const SortableFileInfo& fileInfo)
        : index(index), imagePath(std::move(imagePath)), fileInfo(fileInfo.fileInfo())
        , fileName(fileInfo.fileName()), sortableName(fileInfo.sortableFileName()) {}

    /// Position in the ordered list, from 0 (not the entry's index in the archive).
    qint64 index;
    /// Where the page's image lies once extracted: the extraction folder joined with the
    /// entry's (normalised) path inside the archive.
    CoreFileSystem::Path imagePath;
    /// The engine's entry, handed back to the extractor to extract the page.
    FilePacking::AnyFileInfo fileInfo;
    QString fileName;
    /// The key the page was ordered by.
    QString sortableName;

    /// Pages are the same page when their image paths are.
    friend bool operator==(const Page& a, const Page& b) {
        return a.imagePath.absolutePath() == b.imagePath.absolutePath();
    }
};

} // namespace ComicPageExtraction
