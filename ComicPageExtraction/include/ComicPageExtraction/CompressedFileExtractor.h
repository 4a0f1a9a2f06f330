#pragma once

#include <ComicPageExtraction/CompressedFileFormat.h>

#include <ArchiveEngines/FileInfo.h>
#include <ComicFileFormats/ComicExtension.h>
#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <QList>

#include <optional>

namespace ComicPageExtraction {

/// An opened comic archive: it picked and probed its engine when it was made, listed the
/// entries once, and extracts the whole archive or one entry on demand. It owns its engine
/// (and what the engine keeps of the archive) for its whole life; the entry list is never
/// refreshed.
///
/// `format()`, `path()`, `contentInfo()` and `numberOfContainedFiles()` read stored values,
/// from any thread. The extractions are isolated to the main actor and suspend while the
/// engine works on its own actor; two of them may overlap.
class CompressedFileExtractor {
public:
    virtual ~CompressedFileExtractor() = default;

    virtual CompressedFileFormat format() const = 0;
    /// The archive file.
    virtual const CoreFileSystem::Path& path() const = 0;
    /// The entries in the engine's listing order, read when the extractor was made.
    virtual const QList<FilePacking::AnyFileInfo>& contentInfo() const = 0;
    /// The number of entries, folders included.
    int numberOfContainedFiles() const { return static_cast<int>(contentInfo().size()); }

    /// Extracts every entry under `destination`.
    virtual Platform::Async<void> extract(CoreFileSystem::Path destination) = 0;
    /// Writes one entry (from `contentInfo()`) under `destination` and returns its path; an
    /// entry of another engine, or a folder, is refused with the extractor's
    /// `invalidFileInfo`, and nothing is written.
    virtual Platform::Async<CoreFileSystem::Path> extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo,
                                                                         CoreFileSystem::Path destination) = 0;

    /// The entries that are comic files themselves (nested archives), in listing order.
    QList<FilePacking::AnyFileInfo> nestedComicsFileInfo() const;
};

/// The comic format an entry's file name names by its extension (any letter case), or none.
std::optional<ComicFileFormats::ComicExtension> comicExtension(const FilePacking::FileInfo& fileInfo);

} // namespace ComicPageExtraction
