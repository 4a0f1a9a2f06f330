#pragma once

#include <ComicPageExtraction/ArchiveExtractorError.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>

#include <ArchiveEngines/LZMAUnpacker.h>

#include <memory>

namespace ComicPageExtraction {

/// A 7z comic archive opened through the 7z engine.
class LZMAFileExtractor final : public CompressedFileExtractor {
public:
    /// Probes the file (false: `invalidLZMAFile`) and lists it; the engine's and the
    /// coordination's errors are thrown unchanged. Isolated to the main actor.
    static Platform::Async<std::shared_ptr<LZMAFileExtractor>> make(CoreFileSystem::Path path);

    CompressedFileFormat format() const override { return CompressedFileFormat::lzma; }
    const CoreFileSystem::Path& path() const override { return m_path; }
    const QList<FilePacking::AnyFileInfo>& contentInfo() const override { return m_contentInfo; }
    const std::shared_ptr<FilePacking::LZMAUnpacker>& lzmaUnpacker() const { return m_lzmaUnpacker; }

    /// An `UnpackError` becomes `extractError`, any other error `unexpected`.
    Platform::Async<void> extract(CoreFileSystem::Path destination) override;
    Platform::Async<CoreFileSystem::Path> extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo,
                                                                 CoreFileSystem::Path destination) override;

private:
    LZMAFileExtractor(CoreFileSystem::Path path, QList<FilePacking::AnyFileInfo> contentInfo,
                     std::shared_ptr<FilePacking::LZMAUnpacker> lzmaUnpacker)
        : m_path(std::move(path)), m_contentInfo(std::move(contentInfo)), m_lzmaUnpacker(std::move(lzmaUnpacker)) {}

    const CoreFileSystem::Path m_path;
    const QList<FilePacking::AnyFileInfo> m_contentInfo;
    const std::shared_ptr<FilePacking::LZMAUnpacker> m_lzmaUnpacker;
};

} // namespace ComicPageExtraction
