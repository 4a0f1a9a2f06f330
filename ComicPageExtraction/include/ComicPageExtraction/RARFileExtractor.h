#pragma once

#include <ComicPageExtraction/ArchiveExtractorError.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>

#include <ArchiveEngines/RarUnpacker.h>

#include <memory>

namespace ComicPageExtraction {

/// A RAR comic archive opened through the RAR engine.
class RARFileExtractor final : public CompressedFileExtractor {
public:
    /// Probes the file (false: `invalidRARFile`) and lists it; the engine's and the
    /// coordination's errors are thrown unchanged. Isolated to the main actor.
    static Platform::Async<std::shared_ptr<RARFileExtractor>> make(CoreFileSystem::Path path);

    CompressedFileFormat format() const override { return CompressedFileFormat::rar; }
    const CoreFileSystem::Path& path() const override { return m_path; }
    const QList<FilePacking::AnyFileInfo>& contentInfo() const override { return m_contentInfo; }
    const std::shared_ptr<FilePacking::RarUnpacker>& rarUnpacker() const { return m_rarUnpacker; }

    /// The engine's errors are thrown unchanged (it skips entries it cannot write).
    Platform::Async<void> extract(CoreFileSystem::Path destination) override;
    Platform::Async<CoreFileSystem::Path> extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo,
                                                                 CoreFileSystem::Path destination) override;

private:
    RARFileExtractor(CoreFileSystem::Path path, QList<FilePacking::AnyFileInfo> contentInfo,
                     std::shared_ptr<FilePacking::RarUnpacker> rarUnpacker)
        : m_path(std::move(path)), m_contentInfo(std::move(contentInfo)), m_rarUnpacker(std::move(rarUnpacker)) {}

    const CoreFileSystem::Path m_path;
    const QList<FilePacking::AnyFileInfo> m_contentInfo;
    const std::shared_ptr<FilePacking::RarUnpacker> m_rarUnpacker;
};

} // namespace ComicPageExtraction
