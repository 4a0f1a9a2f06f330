#include <Vispero/ThumbnailProvider.h>

#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/ComicPageLoadError.h>

#include "RequestCleanup.h"
#include "RequestFile.h"

#include <FileSystem/Path.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/GraphicsContext.h>

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace Vispero {

using ComicPageGeneration::ComicPageImageGenerator;
using ComicPageGeneration::ImageResultPtr;

namespace {

// The pixels the drawing can take at most: the maximum size at the request's pixel scale,
// rounded up. Empty (decode whole) when that is not a sane size.
QSize fittingPixelSize(const Platform::QLFileThumbnailRequest& request) {
    const double scale = (std::isfinite(request.scale) && request.scale > 0) ? request.scale : 1.0;
    const double width = std::ceil(std::abs(request.maximumSize.width()) * scale);
    const double height = std::ceil(std::abs(request.maximumSize.height()) * scale);
    constexpr double largest = 1 << 20;
    if (!(width >= 1 && height >= 1 && width <= largest && height <= largest)) {
        return {};
    }
    return QSize(int(width), int(height));
}

// Opens the file and loads its cover, on the main actor. The factory and the generator's
// operations run there; awaited from there, they follow one another at once, where the
// request's task would go back to the pool after each only to come straight back for the
// next (two hand-offs between threads each). `generator` is set as soon as there is one, so
// that the caller can clean up after a failed load.
Platform::Async<ImageResultPtr> openAndLoadCover(CoreFileSystem::Path path, QSize pixelSize,
                                                 std::shared_ptr<ComicPageImageGenerator>* generator) {
    co_await Platform::MainActor::shared().enter();
    *generator = co_await ComicPageGeneration::ComicPageImageGeneratorFactory::pageImageGenerator(path);
    co_await (*generator)->prepareMetadata();
    // The cover may be decoded small, as long as it covers the drawing's pixels; its size
    // in points, which the reply size comes from, stays the full one.
    co_return co_await (*generator)->loadComicThumbnailCover(pixelSize);
}

Platform::Async<void> answerRequest(Platform::QLFileThumbnailRequest request,
                                    ThumbnailProvider::CompletionHandler completionHandler) {
    std::shared_ptr<ComicPageImageGenerator> generator;
    ImageResultPtr cover;
    std::exception_ptr failure;
    try {
        const auto path = CoreFileSystem::Path::fromFileURL(request.fileURL);
        detail::requireRegularFileOrFolder(path);
        cover = co_await openAndLoadCover(path, fittingPixelSize(request), &generator);
    } catch (...) {
        failure = std::current_exception();
    }
    // The cover is decoded in memory: the files extracted for it are of no further use, nor
    // is the generator (released before the answer, so that nothing of it outlives a host
    // that ends as soon as it has its answer).
    if (generator) {
        detail::removeExtractionFolder(*generator);
        generator.reset();
    }
    // A format tried and given up on may have made the container too.
    detail::removeEmptyExtractionContainer();

    std::optional<QSizeF> contextSize;
    if (!failure) {
        contextSize = ThumbnailProvider::replySize(cover->image().size(), request.maximumSize);
        if (!contextSize) {
            // A cover without area cannot be scaled to any size.
            failure = std::make_exception_ptr(ComicPageGeneration::ComicPageLoadError::unableToLoad());
        }
    }
    if (failure) {
        completionHandler(nullptr, Platform::bridgeError(failure));
        co_return;
    }
    const QRectF target(QPointF(0, 0), *contextSize);
    auto reply = Platform::QLThumbnailReply::replyWithContextSize(
        *contextSize, [cover, target] { return Platform::drawInCurrentContext(cover->image(), target); });
    completionHandler(std::move(reply), std::nullopt);
}

} // namespace

void ThumbnailProvider::provideThumbnailForFileRequest(const Platform::QLFileThumbnailRequest& request,
                                                       CompletionHandler completionHandler) {
    auto body = [request, completionHandler]() { return answerRequest(request, completionHandler); };
    (void)Platform::Task<void>::detached(body);
}

std::optional<QSizeF> ThumbnailProvider::replySize(QSizeF coverSize, QSizeF maximumSize) {
    const double widthRatio = std::abs(maximumSize.width()) / coverSize.width();
    const double heightRatio = std::abs(maximumSize.height()) / coverSize.height();
    const double scale = heightRatio < widthRatio ? heightRatio : widthRatio;
    if (!std::isfinite(widthRatio) || !std::isfinite(heightRatio) || !std::isfinite(scale)) {
        return std::nullopt;
    }
    // The side that sets the ratio is the maximum itself: scaling it there and back is not
    // exact, and a hair over a whole number becomes one pixel too many once rounded up.
    const double width = std::abs(maximumSize.width());
    const double height = std::abs(maximumSize.height());
    return QSizeF(heightRatio < widthRatio ? std::min(coverSize.width() * scale, width) : width,
                  heightRatio < widthRatio ? height : std::min(coverSize.height() * scale, height));
}

} // namespace Vispero
