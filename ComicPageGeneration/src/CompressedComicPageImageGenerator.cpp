#include <ComicPageGeneration/CompressedComicPageImageGenerator.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <ComicPageGeneration/ExtractionFolder.h>

#include <ComicPageExtraction/ComicPageError.h>
#include <ComicPageExtraction/UIImageDecoding.h>
#include <ComicPageExtraction/UIImageDecodingError.h>
#include <FileSystem/DataAtPath.h>
#include <FileSystem/ImageFiles.h>
#include <Fundrel/ErrorClassification.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/ImageSource.h>

namespace ComicPageGeneration {

using ComicPageExtraction::Page;

namespace {

// A freshly extracted page over the memory share is shrunk and its file rewritten before
// anything decodes it, so that every later read works on the small file. The header is read
// first: a page within the share (the usual case) is not decoded here at all.
Platform::Async<void> shrinkExtractedPage(CoreFileSystem::Path path) {
    co_await ImageSizeLimitFilter::shared().enter();
    if (const auto source = Platform::ImageSource::create(CoreFileSystem::dataWithContentsOf(path))) {
        const QSizeF size(source->size());
        Fundrel::checkImageFitsInMemory(size, 1.0);
        if (!ImageSizeLimitFilter::shrinkFactor(double(Fundrel::estimatedImageSize(size, 1.0)),
                                                ImageSizeLimitFilter::physicalMemory())) {
            co_return;
        }
    }
    const std::optional<Platform::Image> image = CoreFileSystem::imageWithContentsOfFile(path);
    if (!image) {
        co_return;
    }
    Fundrel::checkFitsInMemory(*image);
    co_await ImageSizeLimitFilter::limitImageMemory(*image, path);
}

// Decoding reports cancellations inside its own error: told apart first.
ComicPageLoadError decodingFailure(const std::exception_ptr& error) {
    if (Fundrel::isCancelError(error)) {
        return ComicPageLoadError::cancelled();
    }
    try {
        std::rethrow_exception(error);
    } catch (const ComicPageExtraction::UIImageDecodingError&) {
        return ComicPageLoadError::unableToDecodeImage(error);
    } catch (...) {
        return ComicPageLoadError::unexpected(error);
    }
}

} // namespace

CompressedComicPageImageGenerator::CompressedComicPageImageGenerator(
    std::shared_ptr<ComicPageExtraction::CompressedFileExtractor> fileExtractor, CoreFileSystem::Path extractionPath,
    CoreFileSystem::SecureFileManager& fileManager)
    : m_logger(QStringLiteral("ComicPageGeneration/CompressedComicPageImageGenerator.cpp"),
               QStringLiteral("CompressedComicPageImageGenerator"))
    , m_fileExtractor(std::move(fileExtractor)), m_fileManager(fileManager), m_extractionPath(std::move(extractionPath)) {}

ComicPageExtraction::ComicPageExtractor& CompressedComicPageImageGenerator::pageExtractor() const {
    if (!m_pageExtractor) {
        m_pageExtractor = std::make_unique<ComicPageExtraction::ComicPageExtractor>(m_fileExtractor, m_extractionPath);
    }
    return *m_pageExtractor;
}

ComicFormat CompressedComicPageImageGenerator::comicFormat() const {
    return ComicFormat::compressed(m_fileExtractor->format());
}

qint64 CompressedComicPageImageGenerator::numberOfPages() const {
    return pageExtractor().numberOfPages();
}

bool CompressedComicPageImageGenerator::isPageCached(qint64 index) const {
    const std::optional<Page> page = pageExtractor().pageAtIndex(index);
    return page && m_fileManager.fileExists(page->imagePath);
}

Platform::Async<void> CompressedComicPageImageGenerator::prepareMetadata() {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_await pageExtractor().prepareMetadata();
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::loadComicCover(bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await loadComicPage(0, decoded);
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::loadComicThumbnailCover(QSize fittingPixelSize) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await loadPageAt(0, true, fittingPixelSize, ComicPageExtraction::DecodedFrames::first);
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::loadComicPage(qint64 index, bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await loadPageAt(index, decoded, QSize(), ComicPageExtraction::DecodedFrames::all);
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::loadPageAt(qint64 index, bool decoded,
                                                                              QSize fittingSize,
                                                                              ComicPageExtraction::DecodedFrames frames) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    std::exception_ptr failure;
    try {
        const std::optional<Page> page = pageExtractor().pageAtIndex(index);
        if (!page) {
            throw ComicPageLoadError::pageIndexIsOutOfBounds(index, numberOfPages());
        }
        ImageResultPtr result = co_await loadPage(*page, decoded, fittingSize, frames);
        Platform::checkCancellation();
        detail::logPageLoaded(m_logger, result->mode(), index);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    if (Fundrel::isCancelError(failure)) {
        m_logger.debug(QStringLiteral("Page cancelled %ld"), index);
        throw ComicPageLoadError::cancelled();
    }
    m_logger.debug(QStringLiteral("Failed to load page %ld"), index);
    try {
        std::rethrow_exception(failure);
    } catch (const ComicPageLoadError&) {
        throw;
    } catch (const ComicPageExtraction::ComicPageError&) {
        throw ComicPageLoadError::unableToExtract(failure);
    } catch (...) {
        throw ComicPageLoadError::unexpected(failure);
    }
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::loadPage(Page page, bool decoded, QSize fittingSize,
                                                                            ComicPageExtraction::DecodedFrames frames) {
    auto self = shared_from_this();
    auto work = [self, page, decoded, fittingSize, frames]() { return self->pageWork(page, decoded, fittingSize, frames); };
    std::exception_ptr failure;
    try {
        co_return co_await m_concurrencyLimiter.run(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled load keeps its file; any other failure removes it for a fresh extraction.
    if (!Fundrel::isCancelError(failure)) {
        removePageFile(page);
    }
    std::rethrow_exception(failure);
}

Platform::Async<ImageResultPtr> CompressedComicPageImageGenerator::pageWork(Page page, bool decoded,
                                                                            QSize fittingSize,
                                                                            ComicPageExtraction::DecodedFrames frames) {
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();
    const bool onDisk = m_fileManager.fileExists(page.imagePath);
    if (!onDisk) {
        co_await pageExtractor().extractPage(page);
        co_await shrinkExtractedPage(page.imagePath);
    }
    Platform::checkCancellation();
    const auto mode = onDisk ? ImageResult::LoadMode::diskCache : ImageResult::LoadMode::extraction;

    if (decoded) {
        Platform::Image image;
        try {
            image = co_await ComicPageExtraction::decodedImage(page.imagePath, false, fittingSize, frames);
        } catch (...) {
            throw decodingFailure(std::current_exception());
        }
        Platform::Image kept = co_await ImageSizeLimitFilter::limitImageMemory(image, page.imagePath);
        try {
            Platform::checkCancellation();
        } catch (...) {
            throw decodingFailure(std::current_exception());
        }
        co_return ImageResult::make(std::move(kept), true, mode);
    }

    std::optional<Platform::Image> opened;
    try {
        opened = CoreFileSystem::imageWithContentsOfFile(page.imagePath);
    } catch (const std::exception& error) {
        // Reported below as a page that could not be read from disk.
        m_logger.debug(QStringLiteral("Unable to read page file: %s"), error.what());
    }
    if (!opened) {
        Platform::checkCancellation();
        throw ComicPageLoadError::unableToReadFromDisk(page.imagePath.absolutePath());
    }
    Platform::Image kept = co_await ImageSizeLimitFilter::limitImageMemory(*opened, page.imagePath);
    Platform::checkCancellation();
    const bool redrawn = kept.image().cacheKey() != opened->image().cacheKey();
    co_return ImageResult::make(std::move(kept), redrawn, mode);
}

void CompressedComicPageImageGenerator::removePageFile(const Page& page) {
    if (!isInsideFolder(page.imagePath, m_extractionPath)) {
        m_logger.error(QStringLiteral("Page file outside the extraction folder left in place: %s"),
                       page.imagePath.absolutePath());
        return;
    }
    try {
        m_fileManager.removeItem(page.imagePath);
    } catch (const std::exception& error) {
        m_logger.error(QStringLiteral("Unable to remove page file %s: %s"), page.imagePath.absolutePath(), error.what());
    }
}

} // namespace ComicPageGeneration
