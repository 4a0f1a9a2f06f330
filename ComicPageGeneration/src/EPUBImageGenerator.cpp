#include <ComicPageGeneration/EPUBImageGenerator.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <ComicPageExtraction/UIImageDecodingError.h>
#include <Fundrel/ErrorClassification.h>
#include <Fundrel/ImageMemoryError.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/SelfContainedSVG.h>

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ComicPageGeneration {

namespace {

bool isVectorPicture(const zEREZed::ePUB::ResourcePtr& resource) {
    return resource->mediaType && *resource->mediaType == zEREZed::ePUB::MediaType::svg();
}

// A vector cover is drawn straight at the size the drawing needs (never larger than its own):
// drawn at its own size and scaled down after, a poster-sized picture cost more than the rest
// of the thumbnail. Its size stays whole, as for a picture decoded small. Qt's SVG reader
// opens every file the document names: it is handed the document made self-contained.
std::optional<Platform::Image> drawnVectorPicture(const QByteArray& bytes, QSize fittingPixelSize) {
    const std::optional<QByteArray> svg = Platform::selfContainedSVG(bytes);
    if (!svg) {
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(*svg);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer, "svg");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    // Rounded up as the drawing's own size is, so that the drawing never scales it up.
    const double scale = std::min({double(fittingPixelSize.width()) / size.width(),
                                   double(fittingPixelSize.height()) / size.height(), 1.0});
    const QSize drawn(std::clamp(int(std::ceil(size.width() * scale - 1e-6)), 1, size.width()),
                      std::clamp(int(std::ceil(size.height() * scale - 1e-6)), 1, size.height()));
    reader.setScaledSize(drawn);
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return Platform::Image(std::move(image), QSizeF(size));
}

// Whether a failed reduced read of `bytes` is a refusal made from their header: the memory
// guard's, or the decoders' own limits on the scans and the size. The full road would refuse
// them again, or decode them whole before it guards them; a refusal is the answer.
bool isRefusal(const std::exception_ptr& failure, const QByteArray& bytes) {
    try {
        std::rethrow_exception(failure);
    } catch (const Fundrel::ImageMemoryError&) {
        return true;
    } catch (...) {
        return ComicPageExtraction::isRefusedFromHeader(bytes);
    }
}

// A refusal as the archives' generator reports the same refusal of a page: a decoding error
// as such, the memory guard's as unexpected.
ComicPageLoadError refusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ComicPageExtraction::UIImageDecodingError&) {
        return ComicPageLoadError::unableToDecodeImage(failure);
    } catch (...) {
        return ComicPageLoadError::unexpected(failure);
    }
}

// A failed reduced read that the full road must not take over: a cancellation, or a refusal.
void throwUnlessFallingBack(const std::exception_ptr& failure, const QByteArray& bytes) {
    if (!failure) {
        return;
    }
    if (Fundrel::isCancelError(failure)) {
        std::rethrow_exception(failure);
    }
    if (isRefusal(failure, bytes)) {
        throw refusal(failure);
    }
}

} // namespace

QVariantMap EPUBImageGenerator::Error::errorUserInfo() const {
    switch (m_case) {
    case Case::pageNotFound:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The book has no page there")}};
    case Case::bookIsMissingPageSize:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The book gives no page size")}};
    case Case::unableToLoadPage:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The page could not be loaded")}};
    case Case::cancelled:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The page load was cancelled")}};
    case Case::unableToAcquireRenderingPage:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("No page view is available to draw the page")}};
    }
    return {};
}

EPUBImageGenerator::EPUBImageGenerator(std::shared_ptr<zEREZed::EPUBReader> reader)
    : m_logger(QStringLiteral("ComicPageGeneration/EPUBImageGenerator.cpp"), QStringLiteral("ePUBImageGenerator"))
    , m_reader(std::move(reader)) {}

std::optional<CoreFileSystem::Path> EPUBImageGenerator::extractionFolder() const {
    const std::optional<QString>& folder = m_reader->parser()->customUnzipPath();
    if (!folder) {
        return std::nullopt;
    }
    return CoreFileSystem::Path::fromFolderPath(*folder);
}

qint64 EPUBImageGenerator::numberOfPages() const {
    const auto book = m_reader->book();
    return m_mode == Mode::image ? book->numberOfImageReferences() : book->numberOfSpineReferences();
}

Platform::Async<void> EPUBImageGenerator::prepareMetadata() {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    if (m_metadataLoaded) {
        co_return;
    }
    try {
        co_await m_reader->loadMetadata();
    } catch (...) {
        // Later reads load the metadata themselves and report their own failures.
    }
    m_metadataLoaded = true;
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadCoverImage(bool decoded) {
    Platform::Image cover = co_await m_reader->getCoverImage();
    cover = co_await ComicPageExtraction::decodedImage(std::move(cover));
    co_return ImageResult::make(std::move(cover), decoded, ImageResult::LoadMode::extraction);
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadComicCover(bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_await prepareMetadata();
    ImageResultPtr cover;
    try {
        cover = co_await loadCoverImage(decoded);
    } catch (...) {
        // No cover, or one that cannot be read or decoded: page 0 stands in for it.
        cover.reset();
    }
    co_await Platform::MainActor::shared().enter();
    if (cover) {
        co_return cover;
    }
    if (m_mode == Mode::ePUB) {
        co_return co_await loadRenderedPage(0);
    }
    co_return co_await loadImagePage(0, true);
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadComicThumbnailCover(QSize fittingPixelSize) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_await prepareMetadata();
    const zEREZed::ePUB::ResourcePtr cover = m_reader->book()->coverImage;
    ImageResultPtr small;
    if (cover && fittingPixelSize.isValid()) {
        QByteArray bytes;
        std::exception_ptr failure;
        try {
            bytes = co_await m_reader->getData(cover);
            std::optional<Platform::Image> drawn;
            if (isVectorPicture(cover)) {
                drawn = drawnVectorPicture(bytes, fittingPixelSize);
            }
            if (!drawn) {
                drawn = co_await ComicPageExtraction::decodedImage(bytes, fittingPixelSize,
                                                                    ComicPageExtraction::DecodedFrames::first);
            }
            small = ImageResult::make(std::move(*drawn), true, ImageResult::LoadMode::extraction);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await Platform::MainActor::shared().enter();
        // Formats neither road here knows and the other failures (a cover not found, or that
        // does not decode) take the full road, which falls back to page 0.
        throwUnlessFallingBack(failure, bytes);
    }
    co_await Platform::MainActor::shared().enter();
    if (!small && !cover && fittingPixelSize.isValid() && m_mode == Mode::image) {
        // Without a cover the first page stands in; a page that is a picture is decoded no
        // larger than the drawing needs either.
        const zEREZed::ePUB::ResourcePtr page = m_reader->book()->spineResource(0);
        if (page && page->mediaType && page->mediaType->name().startsWith(QStringLiteral("image/"))) {
            QByteArray bytes;
            std::exception_ptr failure;
            try {
                bytes = co_await m_reader->getData(page);
                small = ImageResult::make(co_await ComicPageExtraction::decodedImage(
                                              bytes, fittingPixelSize, ComicPageExtraction::DecodedFrames::first),
                                          true, ImageResult::LoadMode::extraction);
            } catch (...) {
                failure = std::current_exception();
            }
            co_await Platform::MainActor::shared().enter();
            // The full road reports the page's own failure, but for a refusal.
            throwUnlessFallingBack(failure, bytes);
        }
        co_await Platform::MainActor::shared().enter();
    }
    if (small) {
        co_return small;
    }
    co_return co_await loadComicCover(true);
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadComicPage(qint64 index, bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    if (m_mode == Mode::ePUB) {
        co_return co_await loadRenderedPage(index);
    }
    co_return co_await detail::reportedPageLoad(m_logger, index, loadImagePage(index, decoded));
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadImagePage(qint64 index, bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    const zEREZed::ePUB::ResourcePtr page =
        index >= 0 && index <= std::numeric_limits<int>::max() ? m_reader->book()->spineResource(int(index)) : nullptr;
    if (!page) {
        throw Error::pageNotFound();
    }
    // A spine may list pictures themselves (fixed-layout comics): such a page is its picture.
    const bool isPicture = page->mediaType && page->mediaType->name().startsWith(QStringLiteral("image/"));
    std::optional<Platform::Image> picture;
    std::exception_ptr failure;
    try {
        if (isPicture) {
            picture = co_await ComicPageExtraction::decodedImage(co_await m_reader->getData(page));
        } else {
            picture = co_await m_reader->getImage(page);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await Platform::MainActor::shared().enter();
    if (failure) {
        if (Fundrel::isCancelError(failure)) {
            std::rethrow_exception(failure);
        }
        throw Error::unableToLoadPage();
    }
    if (!picture) {
        co_return ImageResult::make(Platform::Image(), true, ImageResult::LoadMode::extraction);
    }
    Platform::checkCancellation();
    Platform::Image image = std::move(*picture);
    if (decoded && !isPicture) {
        image = co_await ComicPageExtraction::decodedImage(std::move(image));
        Platform::checkCancellation();
    }
    image = co_await ImageSizeLimitFilter::limitImageMemory(std::move(image), std::nullopt);
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();
    co_return ImageResult::make(std::move(image), decoded, ImageResult::LoadMode::extraction);
}

} // namespace ComicPageGeneration
