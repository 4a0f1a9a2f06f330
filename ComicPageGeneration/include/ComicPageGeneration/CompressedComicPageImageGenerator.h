#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <ComicPageExtraction/ComicPageExtractor.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>
#include <ComicPageExtraction/UIImageDecoding.h>
#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>
#include <Utilities/ConcurrencyLimiter.h>

#include <memory>

namespace ComicPageGeneration {

/// The generator of a comic archive (RAR/CBR, ZIP/CBZ, 7z/CB7): lists the pages through a
/// `ComicPageExtractor`, extracts a page into the extraction folder the first time it is
/// asked for, shrinks a page too large for the memory share (rewriting its file smaller),
/// and answers it decoded or not. Extracted files stay and are reused.
///
/// Main actor: every operation and all bookkeeping; extraction and decoding wait on the
/// engine's actor and the pool, shrinking on `ImageSizeLimitFilter`. Page loads of one
/// generator run one at a time, in arrival order. Keep it in a `shared_ptr`.
///
/// Every error is a `ComicPageLoadError`. After a failure that is not a cancellation the
/// page's file is removed (only ever a file below the extraction folder), so that the next
/// load extracts it afresh.
class CompressedComicPageImageGenerator final
    : public ComicPageImageGenerator,
      public std::enable_shared_from_this<CompressedComicPageImageGenerator> {
public:
    /// Stores its arguments; touches neither the archive nor the disk. The file manager must
    /// outlive the generator.
    CompressedComicPageImageGenerator(std::shared_ptr<ComicPageExtraction::CompressedFileExtractor> fileExtractor,
                                      CoreFileSystem::Path extractionPath,
                                      CoreFileSystem::SecureFileManager& fileManager);

    const CoreFileSystem::Path& extractionPath() const { return m_extractionPath; }
    /// Made on first use over the extractor and the extraction folder, then kept.
    ComicPageExtraction::ComicPageExtractor& pageExtractor() const;

    /// `compressed` with the extractor's archive format.
    ComicFormat comicFormat() const override;
    bool cacheImagesInternally() const override { return true; }
    /// The extraction folder.
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return m_extractionPath; }
    qint64 numberOfPages() const override;
    /// True when there is a page at the index and its file exists; extracts nothing.
    bool isPageCached(qint64 index) const override;

    /// Lists, filters and orders the pages. Never throws: a failed listing gives no pages.
    Platform::Async<void> prepareMetadata() override;
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override;
    /// Mode `extraction` for a page just extracted, `diskCache` for one found on disk.
    /// Errors: `pageIndexIsOutOfBounds`, `unableToExtract`, `unableToDecodeImage`,
    /// `unableToReadFromDisk`, `cancelled`, `unexpected`.
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool decoded) override;
    /// The cover decoded at a reduced size where its decoder allows, and of an animated cover
    /// its first frame alone; its file stays whole.
    Platform::Async<ImageResultPtr> loadComicThumbnailCover(QSize fittingPixelSize) override;

private:
    /// `loadComicPage`, decoding for a picture within `fittingSize` pixels when it is not empty,
    /// and the frames of an animated page that `frames` asks for.
    Platform::Async<ImageResultPtr> loadPageAt(qint64 index, bool decoded, QSize fittingSize,
                                               ComicPageExtraction::DecodedFrames frames);
    Platform::Async<ImageResultPtr> loadPage(ComicPageExtraction::Page page, bool decoded, QSize fittingSize,
                                             ComicPageExtraction::DecodedFrames frames);
    Platform::Async<ImageResultPtr> pageWork(ComicPageExtraction::Page page, bool decoded, QSize fittingSize,
                                             ComicPageExtraction::DecodedFrames frames);
    /// Removes the page's file when it lies inside the extraction folder; errors are logged.
    void removePageFile(const ComicPageExtraction::Page& page);

    Fundrel::Logger m_logger;
    mutable std::unique_ptr<ComicPageExtraction::ComicPageExtractor> m_pageExtractor;
    std::shared_ptr<ComicPageExtraction::CompressedFileExtractor> m_fileExtractor;
    CoreFileSystem::SecureFileManager& m_fileManager;
    Utilities::ConcurrencyLimiter m_concurrencyLimiter{1};
    CoreFileSystem::Path m_extractionPath;
};

} // namespace ComicPageGeneration
