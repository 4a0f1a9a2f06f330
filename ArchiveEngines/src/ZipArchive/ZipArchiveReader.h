#pragma once

#include "LibArchive/ArchiveReader.h"

#include <ArchiveEngines/ZipFileInfo.h>

#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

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

/// Extracts entries as `ZipArchiveReader::extract` does, keeping its reader open between
/// calls: the reader walks every local header up to the entry asked for, so a later entry
/// continues the walk instead of starting it again. It opens anew for an earlier entry, after
/// a failure, and whenever the file is no longer the one it opened (another file, size or
/// modification time). One thread at a time.
class ZipEntryCursor {
public:
    explicit ZipEntryCursor(QString path);
    ~ZipEntryCursor();
    ZipEntryCursor(const ZipEntryCursor&) = delete;
    ZipEntryCursor& operator=(const ZipEntryCursor&) = delete;

    /// As `ZipArchiveReader::extract` on the cursor's file.
    QString extract(const QString& archivePath, std::uint64_t index, const QString& destination);
    /// How many times the archive was opened (tests).
    int openCount() const { return m_openCount; }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0;
        bool operator==(const Identity&) const = default;
    };
    std::optional<Identity> identity() const;
    void reopen();

    QString m_path;
    std::optional<ArchiveReader> m_reader;
    std::optional<ArchiveEntry> m_current; // the entry the reader stands on
    bool m_currentWritten = false;
    Identity m_identity;
    int m_openCount = 0;
};

} // namespace FilePacking::detail
