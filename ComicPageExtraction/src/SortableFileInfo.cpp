/*
 * Copies an entry's details next to a sort key computed once, so that sorting need not rebuild it.
 */
#include <ComicPageExtraction/SortableFileInfo.h>

#include <Fundrel/StringSortKey.h>

namespace ComicPageExtraction {

SortableFileInfo::SortableFileInfo(FilePacking::AnyFileInfo fileInfo)
    : SortableFileInfo(fileInfo, fileInfo->archivePath()) {}

// `fileInfo` must not be null, and `m_fileInfo` must stay declared after the other members:
// initialisation follows declaration order, and its move empties the pointer they read.
SortableFileInfo::SortableFileInfo(FilePacking::AnyFileInfo fileInfo, const QString& keyPath)
    : m_index(fileInfo->index()), m_fileName(fileInfo->fileName()), m_archivePath(fileInfo->archivePath())
    , m_sortableFileName(Fundrel::alphabeticallySortable(keyPath)), m_fileInfo(std::move(fileInfo)) {}

} // namespace ComicPageExtraction
