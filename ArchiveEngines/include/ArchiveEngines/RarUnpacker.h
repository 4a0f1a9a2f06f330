#pragma once

#include <ArchiveEngines/RarError.h>
#include <ArchiveEngines/RarFileInfo.h>
#include <ArchiveEngines/Unpacker.h>

#include <memory>

namespace FilePacking {

/// The RAR engine (RAR 4 and RAR 5), on `RARArchiverActor`.
///
/// Each request opens the archive afresh; nothing stays open between operations. The entry
/// list read by the first whole extraction is kept for the engine's life (the cache);
/// `contentInfo()` and `isValidFormat()` always read the file again. One entry is found by
/// walking the headers up to its index (a RAR archive has no central directory), so a page
/// costs what lies before it, never the whole listing. Entries are extracted
/// into memory and written atomically. Never asks for a password: encrypted entries and
/// headers fail with `RarError` `missingPassword` (or `badArchive` when even the headers
/// are encrypted). Failures are `RarError`s, passed on unchanged; coordinated-access errors
/// pass through.
class RarUnpacker final : public Unpacker<RarFileInfo>, public std::enable_shared_from_this<RarUnpacker> {
public:
    explicit RarUnpacker(CoreFileSystem::Path filePath) : m_filePath(std::move(filePath)) {}

    const CoreFileSystem::Path& filePath() const { return m_filePath; }

    /// Every entry it can, under `destination` (folders created); an entry that fails
    /// (encrypted, damaged, a name leading out, a write error) is left out of the summary.
    Platform::Async<UnpackContentSummary> unpack(CoreFileSystem::Path destination) override;
    /// The bytes of the entry at `entry.index()`.
    Platform::Async<QByteArray> unpack(RarFileInfo entry) override;
    /// Writes the entry at `entry.index()` at the destination plus its name; the caller
    /// makes its folders. Throws `RarError`, or the platform's write error.
    Platform::Async<CoreFileSystem::Path> unpack(RarFileInfo entry, CoreFileSystem::Path destination) override;
    Platform::Async<QList<RarFileInfo>> contentInfo() override;
    Platform::Async<bool> isValidFormat() override;

private:
    struct ArchiveAndEntries;

    /// The cache, read on first use; runs on the actor.
    const ArchiveAndEntries& loadArchiveAndEntries();
    /// The bytes of the entry at `entry`'s index, whose header must carry `entry`'s name;
    /// runs on the actor.
    QByteArray extract(const RarFileInfo& entry);
    /// The bytes of the cached entry at a position; runs on the actor.
    QByteArray extractCached(std::size_t position);

    CoreFileSystem::Path m_filePath;
    std::shared_ptr<const ArchiveAndEntries> m_archiveAndEntries;
};

} // namespace FilePacking
