#include <Vispero/ThumbnailProvider.h>

#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/ComicPageLoadError.h>

#include "RequestCleanup.h"

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/GraphicsContext.h>

#include <QRectF>

#include <cmath>

namespace Vispero {

using ComicPageGeneration::ComicPageImageGenerator;
using ComicPageGeneration::ImageResultPtr;

namespace {

Platform::Async<void> answerRequest(Platform::QLFileThumbnailRequest request,
                                    ThumbnailProvider::CompletionHandler completionHandler) {
    std::shared_ptr<ComicPageImageGenerator> generator;
    ImageResultPtr cover;
    std::exception_ptr failure;
    try {
        const auto path = CoreFileSystem::Path::fromFileURL(request.fileURL);
        generator = co_await ComicPageGeneration::ComicPageImageGeneratorFactory::pageImageGenerator(path);
        co_await generator->prepareMetadata();
        cover = co_await generator->loadComicCover(true);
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
    return QSizeF(coverSize.width() * scale, coverSize.height() * scale);
}

} // namespace Vispero
