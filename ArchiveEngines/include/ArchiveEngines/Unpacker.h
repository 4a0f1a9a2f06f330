#pragma once

#include <ArchiveEngines/UnpackContentSummary.h>

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <QByteArray>
#include <QList>

namespace FilePacking {

/// Reads one archive file through one engine; `FileInfoType` is the engine's entry type.
///
/// The contract every engine honours:
/// - made for one file (`std::make_shared<Engine>(filePath)`), it opens nothing until used
///   and may keep what it read for its own life;
/// - every operation runs its library work on the engine type's global actor, as an
///   unstructured task awaited through `cancellableValue()`: cancelling the caller cancels
///   that task, but library work that has begun runs to its end and its result is delivered;
/// - `isValidFormat()` answers false for a file it cannot open (another format, a damaged
///   file, no file); it throws only when no answer could be had (the coordinated access
///   failed);
/// - `contentInfo()` lists entries, folders included, in stored order, `index` = position;
/// - the `unpack` operations write entries at the destination plus their stored name,
///   never outside it (absolute names, ".." and symbolic links that would lead out are
///   refused), and a failed entry leaves no partial file;
/// - an entry handed back must come from `contentInfo()` of the same engine type and file.
template <class FileInfoType>
class Unpacker {
public:
    using FileInfo = FileInfoType;

    virtual ~Unpacker() = default;

    /// Extracts every entry under `destination`.
    virtual Platform::Async<UnpackContentSummary> unpack(CoreFileSystem::Path destination) = 0;
    /// The bytes of one entry.
    virtual Platform::Async<QByteArray> unpack(FileInfoType entry) = 0;
    /// Writes one entry under `destination` and returns the written path.
    virtual Platform::Async<CoreFileSystem::Path> unpack(FileInfoType entry, CoreFileSystem::Path destination) = 0;
    /// The entries in stored order.
    virtual Platform::Async<QList<FileInfoType>> contentInfo() = 0;
    /// Whether the engine opens the file as its format.
    virtual Platform::Async<bool> isValidFormat() = 0;
};

/// Writes an archive.
class Packer {
public:
    virtual ~Packer() = default;

    /// Creates `archive` (replacing a file of that name) from `files`.
    virtual Platform::Async<void> pack(QList<CoreFileSystem::Path> files, CoreFileSystem::Path archive) = 0;
};

} // namespace FilePacking
