/*
 * Turns image data, a file or an already loaded image into a thumbnail that fits a square box,
 * with an optional filter on top. The entry points all end in the static thumbnail overload that
 * takes a filter and a box size; those starting from bytes first go through imageFromData. Memory
 * checks come before each step that allocates a bitmap, and work moves to the shared thread pool
 * first.
 */
#include <ComicPageGeneration/ImageThumbnailGenerator.h>

#include <ComicPageGeneration/CIFilterFilteredImage.h>
#include <ComicPageGeneration/ThumbnailGenerationErrors.h>

#include <FileSystem/DataAtPath.h>
#include <Fundrel/GeometrySize.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/ImageSource.h>

#include <cmath>

namespace ComicPageGeneration {

namespace {

// The platform's thumbnail preparation: the picture drawn smoothly at the target size.
std::optional<QImage> preparedThumbnail(const Platform::Image& image, QSize target) {
    // Rounding can bring a thin picture here: a target of 100 by 0.25 becomes 100 by 0, which is
    // empty and ends as an error in the caller.
    if (target.isEmpty()) {
        return std::nullopt;
    }
    // The target already has the picture's proportions, apart from rounding. Ignoring the ratio
    // here makes the result exactly the requested size.
    const QImage scaled = image.image().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) {
        return std::nullopt;
    }
    // Gives the result one of two known 32-bit formats, keeping transparency only where the scaled
    // picture has an alpha channel.
    return scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

std::optional<Platform::Image> ImageThumbnailGenerator::imageFromData(const QByteArray& data) {
    const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(data);
    if (!source || source->size().isEmpty()) {
        return std::nullopt;
    }
    // The size is available before the frame is requested, so a picture too large for memory is
    // stopped before its pixels are decoded.
    Fundrel::checkImageFitsInMemory(QSizeF(source->size()), 1);
    // Only the first frame is used, so an animated picture gives a still thumbnail.
    std::optional<Platform::ImageFrame> frame = source->frame(0);
    if (!frame || frame->image.isNull()) {
        return std::nullopt;
    }
    return Platform::Image(std::move(frame->image));
}

Platform::Async<Platform::Image> ImageThumbnailGenerator::thumbnailFromImage(CoreFileSystem::Path at,
                                                                            ThumbnailType thumbnailType) const {
    co_await Platform::ThreadPool::shared().enter();
    const double boxSize = thumbnailType.boxSize();
    auto filter = thumbnailType.filter();
    QByteArray data;
    try {
        data = CoreFileSystem::dataWithContentsOf(at);
    } catch (...) {
        // Any read failure is wrapped with the path, and the original exception travels along as
        // the cause.
        throw ImageThumbnailGeneratorError::unableToReadImageData(at.absolutePath(), std::current_exception());
    }
    std::optional<Platform::Image> image = imageFromData(data);
    if (!image) {
        throw ImageThumbnailGeneratorError::unableToGetImageFromData();
    }
    co_return co_await thumbnail(std::move(*image), std::move(filter), boxSize);
}

Platform::Async<Platform::Image> ImageThumbnailGenerator::thumbnailFromImage(QByteArray data,
                                                                            ThumbnailType thumbnailType) const {
    co_await Platform::ThreadPool::shared().enter();
    const double boxSize = thumbnailType.boxSize();
    auto filter = thumbnailType.filter();
    std::optional<Platform::Image> image = imageFromData(data);
    if (!image) {
        throw ImageThumbnailGeneratorError::unableToGetImageFromData();
    }
    co_return co_await thumbnail(std::move(*image), std::move(filter), boxSize);
}

Platform::Async<Platform::Image> ImageThumbnailGenerator::thumbnail(Platform::Image from, ThumbnailType thumbnailType) const {
    return thumbnail(std::move(from), thumbnailType.filter(), thumbnailType.boxSize());
}

Platform::Async<Platform::Image> ImageThumbnailGenerator::thumbnail(Platform::Image from,
                                                                   std::shared_ptr<Platform::CIFilter> filter,
                                                                   double boxSize) {
    co_await Platform::ThreadPool::shared().enter();
    // The tests below use negated comparisons so that NaN sizes are refused along with zero and
    // negative ones.
    const QSizeF points = from.size();
    // An image without pixels or area has no thumbnail; fitting it would divide by zero.
    if (from.isNull() || !(points.width() > 0 && points.height() > 0) || !(boxSize > 0) || !std::isfinite(boxSize)) {
        throw ImageThumbnailGeneratorError::unableToGenerateImageFromContext();
    }
    const QSizeF target = Fundrel::fitIn(points, boxSize);
    // Scale 1 because the target's units become pixels one to one in the QSize below.
    Fundrel::checkImageFitsInMemory(target, 1);
    const std::optional<QImage> prepared =
        preparedThumbnail(from, QSize(int(std::lround(target.width())), int(std::lround(target.height()))));
    if (!prepared) {
        throw ImageThumbnailGeneratorError::unableToGenerateImageFromContext();
    }
    if (!filter) {
        co_return Platform::Image(*prepared);
    }
    // A filter that produces no image does not fail the thumbnail: the unfiltered picture is
    // returned instead.
    const std::optional<QImage> filtered = filteredImage(*filter, *prepared);
    co_return Platform::Image(filtered ? *filtered : *prepared);
}

} // namespace ComicPageGeneration
