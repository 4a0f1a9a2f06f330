#pragma once

#include <ArchiveEngines/Unpacker.h>
#include <ArchiveEngines/UnpackError.h>
#include <ArchiveEngines/ZipError.h>
#include <ArchiveEngines/ZipFileInfo.h>

#include <memory>

namespace FilePacking {

namespace detail {
class ZipEntryCursor;
}

/// The second ZIP engine, over libarchive's ZIP reader (central directory, ZIP64, every
/// method the library knows, CRC-32 verified), on `ZipArchiveActor`. Between reads of
/// single entries it keeps its reader open, so that a later entry continues the walk over the
/// local headers; it opens anew for an earlier entry or once the file has changed. Archive failures are `UnpackError`s over the reader's
/// `ArchiveLibraryError` or over a `ZipError`; coordinated-access errors pass through.
class ZipArchiveUnpacker final : public Unpacker<ZipFileInfo>,
                                 public std::enable_shared_from_this<ZipArchiveUnpacker> {
public:
    explicit ZipArchiveUnpacker(CoreFileSystem::Path filePath);
    ~ZipArchiveUnpacker() override;

    const CoreFileSystem::Path& filePath() const { return m_filePath; }

    /// Every entry it can; an entry that fails (CRC, a link or name leading out, a write
    /// error) is left out of the summary.
    Platform::Async<UnpackContentSummary> unpack(CoreFileSystem::Path destination) override;
    /// The bytes of the entry named `entry.archivePath()` (the one at its index when names
    /// repeat), through a scratch folder removed in every outcome.
    Platform::Async<QByteArray> unpack(ZipFileInfo entry) override;
    /// Writes that entry under `destination`; a missing name is `UnableToOpenFile(index)`,
    /// a name leading out `UnableToWriteFile(path, index)`.
    Platform::Async<CoreFileSystem::Path> unpack(ZipFileInfo entry, CoreFileSystem::Path destination) override;
    Platform::Async<QList<ZipFileInfo>> contentInfo() override;
    /// False for files the RAR or the 7z engine accepts, whatever the ZIP reader would make
    /// of them; else whether the reader opens the file.
    Platform::Async<bool> isValidFormat() override;

private:
    CoreFileSystem::Path extractEntry(const ZipFileInfo& entry, const CoreFileSystem::Path& destination);

    CoreFileSystem::Path m_filePath;
    std::unique_ptr<detail::ZipEntryCursor> m_cursor; // used on ZipArchiveActor only
};

/// The ZIP-package engine's packer: writing is not implemented by this engine, every call
/// fails with `ZipError` `UndefinedError`.
class ZipArchivePacker final : public Packer {
public:
    /// Fails with the cancellation error when cancelled before it runs, else `UndefinedError`.
    Platform::Async<void> pack(QList<CoreFileSystem::Path> files, CoreFileSystem::Path archive) override;
    /// Throws `UndefinedError` at once.
    void packSynchronously(const QList<CoreFileSystem::Path>& files, const CoreFileSystem::Path& archive);
};

} // namespace FilePacking
