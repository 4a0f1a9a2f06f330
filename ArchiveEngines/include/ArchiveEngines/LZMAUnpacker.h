#pragma once

#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/LZMAFileInfo.h>
#include <ArchiveEngines/Unpacker.h>

#include <memory>

namespace FilePacking {

namespace detail {
class SevenZipDecoder;
}

/// The 7z engine, on `LZMADecoderActor`.
///
/// The archive is opened once (by `isValidFormat()` or the first extraction) and its decoder
/// kept for the engine's life. The decoder reads forward: extracting pages in order decodes
/// a solid archive once; asking for an earlier item reopens it. `contentInfo()` reads the
/// listing with a decoder of its own. Never supplies a password. Failures are
/// `ArchiveLibraryError`s (the library's) and the file layer's errors, passed on unchanged.
class LZMAUnpacker final : public Unpacker<LZMAFileInfo>, public std::enable_shared_from_this<LZMAUnpacker> {
public:
    explicit LZMAUnpacker(CoreFileSystem::Path filePath);
    ~LZMAUnpacker() override;

    const CoreFileSystem::Path& filePath() const { return m_filePath; }

    /// Every item in order; stops at the first failing item (items written stay).
    Platform::Async<UnpackContentSummary> unpack(CoreFileSystem::Path destination) override;
    /// The bytes of one item, through a scratch folder removed in every outcome.
    Platform::Async<QByteArray> unpack(LZMAFileInfo entry) override;
    /// Writes the item at `entry.index()` at the destination plus its stored path.
    Platform::Async<CoreFileSystem::Path> unpack(LZMAFileInfo entry, CoreFileSystem::Path destination) override;
    Platform::Async<QList<LZMAFileInfo>> contentInfo() override;
    /// True at once when the archive was opened before.
    Platform::Async<bool> isValidFormat() override;

    /// How many times this engine opened its decoder (tests and the benchmark look at it).
    Platform::Async<int> decoderOpenCount();

private:
    detail::SevenZipDecoder& openedDecoder();
    CoreFileSystem::Path extractItem(const LZMAFileInfo& entry, const CoreFileSystem::Path& destination);

    const CoreFileSystem::Path m_filePath;
    std::unique_ptr<detail::SevenZipDecoder> m_cachedDecoder;
};

} // namespace FilePacking
