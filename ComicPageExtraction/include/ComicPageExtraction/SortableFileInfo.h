#pragma once

#include <ArchiveEngines/FileInfo.h>

namespace ComicPageExtraction {

/// The sort record of a page listing: an archive entry with its page sort key. An immutable
/// value; any thread.
class SortableFileInfo final : public FilePacking::FileInfo {
public:
    /// Copies the entry's index, file name and archive path, and keys it by
    /// `Fundrel::alphabeticallySortable` of the whole in-archive path.
    explicit SortableFileInfo(FilePacking::AnyFileInfo fileInfo);
    /// The same, keyed by `keyPath` (the entry's path once normalised) instead.
    SortableFileInfo(FilePacking::AnyFileInfo fileInfo, const QString& keyPath);

    QString fileName() const override { return m_fileName; }
    QString archivePath() const override { return m_archivePath; }
    std::uint64_t index() const override { return m_index; }
    const QString& sortableFileName() const { return m_sortableFileName; }
    /// The engine's entry itself.
    const FilePacking::AnyFileInfo& fileInfo() const { return m_fileInfo; }

private:
    std::uint64_t m_index;
    QString m_fileName;
    QString m_archivePath;
    QString m_sortableFileName;
    FilePacking::AnyFileInfo m_fileInfo;
};

} // namespace ComicPageExtraction
