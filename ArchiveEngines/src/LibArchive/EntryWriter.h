#pragma once

#include "LibArchive/ArchiveReader.h"

#include <ArchiveEngines/ArchiveLibraryError.h>

namespace FilePacking::detail {

/// The library error for a reader failure.
ArchiveLibraryError libraryError(const ArchiveFailure& failure);

/// Writes the current entry of a reader under a destination folder, for the engines over
/// libarchive. Returns the path written (a file, a folder, or a link) relative to the
/// destination.
///
/// How each kind of entry lands:
/// - a file goes through a `PartialFile`: a read, checksum or size error leaves nothing;
/// - a folder is created with its parents;
/// - a symbolic link is made only when its target stays inside the folder;
/// - a hard link or a special file is refused (its data is another entry's).
/// Names leading out of the folder, or through an existing symbolic link, are refused.
/// Throws `ArchiveLibraryError`.
QString writeCurrentEntry(ArchiveReader& reader, const ArchiveEntry& entry, const QString& destination);

/// The absolute target of a stored name under a folder; throws `unsafeEntry` for names
/// whose ".." components would leave it.
QString targetOf(const QString& destination, const QString& storedName);

} // namespace FilePacking::detail
