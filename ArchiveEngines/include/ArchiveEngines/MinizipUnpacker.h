#pragma once

#include <ArchiveEngines/Unpacker.h>
#include <ArchiveEngines/UnpackError.h>
#include <ArchiveEngines/ZipError.h>
#include <ArchiveEngines/ZipFileInfo.h>

#include <memory>

namespace FilePacking {

class Miniunzipper;

/// The minizip ZIP engine. Operations run on `MiniZipActor`; extraction walks on
/// `UnzipActor` (one walk at a time in the process). The reader made by the first
/// extraction is kept for the engine's life; listing and the validity check use readers of
/// their own.
///
/// Archive failures are `UnpackError`s over a `ZipError`. Unlike a bare minizip loop, read,
/// inflate, size and CRC errors are errors (`UnableToExtractData`) and leave no file; an
/// encrypted entry cannot be opened (`UnableToOpenFile`); names leading out of the
/// destination, or through a symbolic link, are refused (`UnableToWriteFile`).
class MinizipUnpacker final : public Unpacker<ZipFileInfo>, public std::enable_shared_from_this<MinizipUnpacker> {
public:
    explicit MinizipUnpacker(CoreFileSystem::Path filePath);
    ~MinizipUnpacker() override;

    const CoreFileSystem::Path& filePath() const { return m_filePath; }

    /// Every entry in order, stopping at the first failure (entries written stay).
    Platform::Async<UnpackContentSummary> unpack(CoreFileSystem::Path destination) override;
    /// The bytes of the entry at `entry.index()`, through a scratch folder removed in every
    /// outcome.
    Platform::Async<QByteArray> unpack(ZipFileInfo entry) override;
    /// Writes the entry at `entry.index()` under `destination` (its folders made).
    Platform::Async<CoreFileSystem::Path> unpack(ZipFileInfo entry, CoreFileSystem::Path destination) override;
    /// Entries whose record cannot be read are left out (gaps in `index`).
    Platform::Async<QList<ZipFileInfo>> contentInfo() override;
    /// Whether minizip opens the file with at least one entry, every entry stored or
    /// deflated (archives in other methods are the other engine's).
    Platform::Async<bool> isValidFormat() override;

private:
    std::shared_ptr<Miniunzipper> keptUnzipper();

    CoreFileSystem::Path m_filePath;
    std::shared_ptr<Miniunzipper> m_unzipper;
};

} // namespace FilePacking
