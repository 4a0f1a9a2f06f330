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
#include <Fundrel/ImageDrawing.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>

#include <algorithm>
#include <cmath>

namespace ComicPageGeneration {

using ComicPageExtraction::Page;

namespace {

qint64 pixelCount(QSize size) {
    return qint64(size.width()) * size.height();
}

// The fitting size to read a page of `size` pixels with so that its bitmap is within `target`:
// its sides halved until its decoder reads it no larger. Nothing when the decoder cannot.
std::optional<QSize> fittingWithin(const QByteArray& data, QSize size, QSize target) {
    for (qint64 divisor = 2; size.width() / divisor > 0 || size.height() / divisor > 0; divisor *= 2) {
        const QSize fitting(int(std::max<qint64>(1, size.width() / divisor)), int(std::max<qint64>(1, size.height() / divisor)));
        const auto read = ComicPageExtraction::stillPictureRead(data, fitting);
        if (!read || read->readSize == size) {
            return std::nullopt;
        }
        if (read->readSize.width() <= target.width() && read->readSize.height() <= target.height()) {
            return fitting;
        }
    }
    return std::nullopt;
}

// The memory guard's cost of a read: its bitmap and what its decoder holds beside it.
QSizeF readCost(QSize read, qint64 heldBytes, QSize alongside = QSize(0, 0)) {
    return QSizeF(double(pixelCount(read)) + double(pixelCount(alongside)) + double(heldBytes) / 4, 1);
}

// A freshly extracted page over the memory share is shrunk and its file rewritten before
// anything decodes it, so that every later read works on the small file. All is decided from
// the header. A page within the share (the usual case) is not read here: only refused when
// even the smallest read its decoder makes does not fit in the memory left. A page over it is
// read reduced where its decoder can, as close to the shrunk size as covers it, then drawn at
// that size; when the two bitmaps do not fit in memory together, the largest reduced read
// within the shrunk size is kept as it is; and when no such read can be made, the page is
// refused before it is decoded.
Platform::Async<void> shrinkExtractedPage(CoreFileSystem::Path path) {
    co_await ImageSizeLimitFilter::shared().enter();
    const QByteArray data = CoreFileSystem::dataWithContentsOf(path);
    const auto whole = ComicPageExtraction::stillPictureRead(data, QSize());
    if (!whole || whole->pictureSize.isEmpty()) {
        co_return;
    }
    const QSize size = whole->pictureSize;
    const auto factor = ImageSizeLimitFilter::shrinkFactor(double(Fundrel::estimatedImageSize(QSizeF(size), 1.0)),
                                                           ImageSizeLimitFilter::physicalMemory());
    if (!factor) {
        if (const auto smallest = ComicPageExtraction::stillPictureRead(data, QSize(1, 1))) {
            Fundrel::checkImageFitsInMemory(readCost(smallest->readSize, smallest->heldBytes), 1.0);
        }
        co_return;
    }
    const QSize target(int(std::ceil(size.width() * *factor)), int(std::ceil(size.height() * *factor)));
    const auto covering = ComicPageExtraction::stillPictureRead(data, target);
    if (!covering) {
        co_return;
    }
    QSize fitting = target;
    if (covering->readSize != target) {
        const QSizeF both = readCost(covering->readSize, covering->heldBytes, target);
        if (!Fundrel::imageFitsInMemory(both, 1.0)) {
            const std::optional<QSize> within = fittingWithin(data, size, target);
            if (!within) {
                Fundrel::checkImageFitsInMemory(both, 1.0);
            }
            fitting = within.value_or(target);
        }
    }
    Platform::Image image;
    try {
        // On this actor, as every shrink: one page at a time across the process.
        image = ComicPageExtraction::decodedStillImage(data, fitting);
    } catch (const ComicPageExtraction::UIImageDecodingError&) {
        // A page that does not decode is left for the decoding step to report.
        co_return;
    }
    // Drawn at the shrunk size from the bitmap read, at scale 1: as the image size limit
    // shrinks a whole picture, or straight to that size from a reduced one.
    Platform::Image pixels(image.image(), 1.0);
    if (pixels.pixelSize() == size) {
        pixels = Fundrel::scaled(pixels, *factor);
    } else if (pixelCount(pixels.pixelSize()) > pixelCount(target)) {
        pixels = Platform::Image(pixels.image().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 1.0);
    }
    try {
        CoreFileSystem::write(pixels, path);
    } catch (const std::exception& error) {
        // The page stays as it was: every read of it is then reduced or refused anew.
        static const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/CompressedComicPageImageGenerator.cpp"),
                                            QStringLiteral("CompressedComicPageImageGenerator"));
        logger.error(QStringLiteral("Unable to rewrite %s: %s"), path.absolutePath(), error.what());
    }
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
