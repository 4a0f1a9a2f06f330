#pragma once

#include <ComicPageExtraction/ArchiveExtractorError.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>

#include <ArchiveEngines/Unpacker.h>
#include <ArchiveEngines/ZipFileInfo.h>

#include <memory>

namespace ComicPageExtraction {

/// A ZIP comic archive opened through the minizip engine, or through the ZIP-package
/// engine when minizip declines the file.
class ZIPFileExtractor final : public CompressedFileExtractor {
public:
    using ZipUnpacker = FilePacking::Unpacker<FilePacking::ZipFileInfo>;

    /// Probes minizip, then the other engine (false or an error from both:
    /// `invalidZIPFile`), then lists through the engine chosen; a listing error is thrown
    /// unchanged and the other engine is not tried. Isolated to the main actor.
    static Platform::Async<std::shared_ptr<ZIPFileExtractor>> make(CoreFileSystem::Path path);

    CompressedFileFormat format() const override { return CompressedFileFormat::zip; }
    const CoreFileSystem::Path& path() const override { return m_path; }
    const QList<FilePacking::AnyFileInfo>& contentInfo() const override { return m_contentInfo; }
    const std::shared_ptr<ZipUnpacker>& zipUnpacker() const { return m_zipUnpacker; }

    /// An `UnpackError` becomes `extractError`, any other error `unexpected`.
    Platform::Async<void> extract(CoreFileSystem::Path destination) override;
    /// As `extract`; when the engine hands back a folder it is removed and the extraction
    /// tried again, at most three more times, then it fails with `extractError` (a folder is
    /// never returned as a page).
    Platform::Async<CoreFileSystem::Path> extractFileWithFileInfo(FilePacking::AnyFileInfo fileInfo,
                                                                 CoreFileSystem::Path destination) override;

private:
    ZIPFileExtractor(CoreFileSystem::Path path, QList<FilePacking::AnyFileInfo> contentInfo,
                     std::shared_ptr<ZipUnpacker> zipUnpacker)
        : m_path(std::move(path)), m_contentInfo(std::move(contentInfo)), m_zipUnpacker(std::move(zipUnpacker)) {}

    const CoreFileSystem::Path m_path;
    const QList<FilePacking::AnyFileInfo> m_contentInfo;
    const std::shared_ptr<ZipUnpacker> m_zipUnpacker;
};

} // namespace ComicPageExtraction
