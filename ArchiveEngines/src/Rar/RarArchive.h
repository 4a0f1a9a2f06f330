#pragma once

#include "Rar/Rar4Checksums.h"

#include <ArchiveEngines/RarError.h>
#include <ArchiveEngines/RarFileInfo.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace FilePacking::detail {

/// The three requests the RAR engine makes of its reader (libarchive's RAR 4 and RAR 5
/// readers). Each opens the archive afresh and closes it before returning; nothing stays
/// open between requests. Every failure is a `RarError`. Synchronous; any one thread.
class RarArchive {
public:
    /// Opens the archive and reads its first header. Any failure (not a RAR file, no
    /// file, encrypted headers) is `badArchive`.
    static void openAndDescribe(const QString& path);

    /// Every entry's header in archive order, data skipped (not read). `index` is the
    /// position; packed sizes are not known to the reader and are 0.
    static QList<RarFileInfo> list(const QString& path);

    /// The bytes of the entry at `entry.index()`, whose stored name must be `entry`'s.
    /// The buffer grows with the data actually read, never by the header's size; data
    /// longer or shorter than `uncompressedSize` is `unknown`, an encrypted entry
    /// `missingPassword`, a checksum error `badData`. A folder gives empty bytes.
    /// `checksum`, when given, is verified too (stored RAR 4 entries, see
    /// `rar4StoredChecksums`).
    static QByteArray extract(const QString& path, const RarFileInfo& entry,
                              const std::optional<StoredChecksum>& checksum = std::nullopt);
};

} // namespace FilePacking::detail
