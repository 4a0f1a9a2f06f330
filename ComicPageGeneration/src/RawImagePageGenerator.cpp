/*
 * Serves a single image file as a comic: whatever index is asked for, the same file is loaded. The
 * public loads keep the generator alive, switch to the main actor and run loadImage, with
 * reportedPageLoad wrapped around it for the index. loadImage either decodes the file straight
 * away or opens it undecoded, then applies the memory limit in both cases.
 */
#include <ComicPageGeneration/RawImagePageGenerator.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <ComicPageExtraction/UIImageDecodingError.h>
#include <FileSystem/ImageFiles.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>

namespace ComicPageGeneration {

using ComicPageExtraction::DecodedFrames;
using ComicPageExtraction::UIImageDecodingError;

RawImagePageGenerator::RawImagePageGenerator(CoreFileSystem::Path imagePath,
                                             CoreFileSystem::SecureFileManager& fileManager)
    : m_logger(QStringLiteral("ComicPageGeneration/RawImagePageGenerator.cpp"), QStringLiteral("RawImagePageGenerator"))
    , m_imagePath(std::move(imagePath)), m_fileManager(fileManager) {}

// The index is ignored; the page counts as cached while the image file exists.
bool RawImagePageGenerator::isPageCached(qint64) const {
    return m_fileManager.fileExists(m_imagePath);
}

// There is no metadata to read, so this only switches to the main actor.
Platform::Async<void> RawImagePageGenerator::prepareMetadata() {
    co_await Platform::MainActor::shared().enter();
}

Platform::Async<ImageResultPtr> RawImagePageGenerator::loadComicCover(bool decoded) {
    // Holds the generator across the suspensions below. It must already be owned by a shared_ptr,
    // otherwise shared_from_this throws.
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await loadComicPage(0, decoded);
}

Platform::Async<ImageResultPtr> RawImagePageGenerator::loadComicPage(qint64 index, bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    // The index serves reporting only and is not checked against a range, since loadImage does not
    // receive it.
    co_return co_await detail::reportedPageLoad(m_logger, index, loadImage(decoded, DecodedFrames::all, QSize()));
}

Platform::Async<ImageResultPtr> RawImagePageGenerator::loadComicThumbnailCover(QSize fittingPixelSize) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    // A thumbnail is always decoded, but takes just the first frame and the requested pixel size.
    co_return co_await detail::reportedPageLoad(m_logger, 0, loadImage(true, DecodedFrames::first, fittingPixelSize));
}

Platform::Async<ImageResultPtr> RawImagePageGenerator::loadImage(bool decoded, DecodedFrames frames, QSize fittingSize) {
    if (decoded) {
        Platform::Image image;
        try {
            // Guarded by the decoding from the header, on the bitmap it reads: not again here,
            // where the picture is in memory already.
            image = co_await ComicPageExtraction::decodedImage(m_imagePath, false, fittingSize, frames);
        } catch (const UIImageDecodingError&) {
            throw ComicPageLoadError::unableToDecodeImage(std::current_exception());
        } catch (...) {
            // Other failures are wrapped twice, so that the cause inside unableToDecodeImage is a
            // UIImageDecodingError here too.
            throw ComicPageLoadError::unableToDecodeImage(
                std::make_exception_ptr(UIImageDecodingError::unexpected(std::current_exception())));
        }
        // No path is passed, so a shrunk picture never overwrites the comic's own file.
        Platform::Image kept = co_await ImageSizeLimitFilter::limitImageMemory(image, std::nullopt);
        co_return ImageResult::make(std::move(kept), true, ImageResult::LoadMode::diskCache);
    }

    const std::optional<Platform::Image> opened = CoreFileSystem::imageWithContentsOfFile(m_imagePath);
    if (!opened) {
        throw ComicPageLoadError::unableToReadFromDisk(m_imagePath.absolutePath());
    }
    Fundrel::checkFitsInMemory(*opened);
    // Within the limit this hands back the image it was given. Copies of a QImage share their
    // cacheKey, so a different key below shows that shrinking took place.
    Platform::Image kept = co_await ImageSizeLimitFilter::limitImageMemory(*opened, std::nullopt);
    // A shrunk image has been redrawn, so its pixels are decoded.
    const bool redrawn = kept.image().cacheKey() != opened->image().cacheKey();
    co_return ImageResult::make(std::move(kept), redrawn, ImageResult::LoadMode::diskCache);
}

} // namespace ComicPageGeneration
