#pragma once

#include "LibArchive/ArchiveReader.h"

#include <ArchiveEngines/ZipFileInfo.h>

#include <QList>
#include <QString>

namespace FilePacking::detail {

/// The ZIP archive reader of the second ZIP engine, over libarchive's seekable ZIP reader
/// (it trusts the central directory, reads ZIP64 and the methods minizip lacks, and
/// verifies every entry's CRC-32). Each call opens the archive anew. Every failure is an
/// `ArchiveLibraryError`. Synchronous; one thread at a time per call.
class ZipArchiveReader {
public:
    /// Throws when the file is not a readable ZIP archive.
    static void open(const QString& path);

    /// Every entry in archive order; `timestamp` absent, `isDirectory` by entry type.
    static QList<ZipFileInfo> entries(const QString& path);

    /// Extracts the entry named `archivePath`, the one at `index` when several share the
    /// name, under `destination`; returns the written path relative to it. Throws `notFound` when there
    /// is no entry of that name.
    static QString extract(const QString& path, const QString& archivePath, std::uint64_t index,
                           const QString& destination);

    /// Extracts every entry it can; failures leave the entry out. Returns the entries
    /// written, each with its position as `index`.
    static QList<ZipFileInfo> extractAll(const QString& path, const QString& destination);
};

} // namespace FilePacking::detail
