#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>

#include <memory>

namespace ComicPageGeneration {

/// The generator of a file that is itself one page image. Every index loads that image
/// (the index only goes into the log lines); the file is read on every load and never
/// written, moved or deleted.
///
/// Main actor: every operation moves there; shrinking runs on `ImageSizeLimitFilter`.
/// Keep the generator in a `shared_ptr` (its operations hold it while they run).
class RawImagePageGenerator final : public ComicPageImageGenerator,
                                    public std::enable_shared_from_this<RawImagePageGenerator> {
public:
    /// Stores its arguments; touches no file. The file manager must outlive the generator.
    RawImagePageGenerator(CoreFileSystem::Path imagePath, CoreFileSystem::SecureFileManager& fileManager);

    const CoreFileSystem::Path& imagePath() const { return m_imagePath; }

    ComicFormat comicFormat() const override { return ComicFormat::rawImage(); }
    bool cacheImagesInternally() const override { return true; }
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return std::nullopt; }
    /// Always 1.
    qint64 numberOfPages() const override { return 1; }
    /// Whether the image file exists, for every index.
    bool isPageCached(qint64 index) const override;

    Platform::Async<void> prepareMetadata() override;
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override;
    /// Mode `diskCache`. Decoded: `unableToDecodeImage` carrying the decoder's error (the
    /// memory guard's error, which the decoding throws from the header, inside
    /// `UIImageDecodingError::unexpected`). Not decoded: the
    /// read's or memory guard's error unchanged, `unableToReadFromDisk` for a file that
    /// holds no image. A cancellation after the load: `Platform::CancellationError`.
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool decoded) override;
    /// `loadComicCover(true)`, of an animated image its first frame alone (a still image),
    /// decoded at a reduced size that covers `fittingPixelSize` where its decoder allows.
    Platform::Async<ImageResultPtr> loadComicThumbnailCover(QSize fittingPixelSize) override;

private:
    Platform::Async<ImageResultPtr> loadImage(bool decoded, ComicPageExtraction::DecodedFrames frames, QSize fittingSize);

    Fundrel::Logger m_logger;
    CoreFileSystem::Path m_imagePath;
    CoreFileSystem::SecureFileManager& m_fileManager;
};

} // namespace ComicPageGeneration
