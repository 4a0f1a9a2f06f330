#include <ComicPageExtraction/UIImageDecoding.h>

#include <ComicPageExtraction/UIImageDecodingError.h>
#include <ComicPageExtraction/WebPData.h>

#include "ImageDecodingSteps.h"
#include "ImageRedraw.h"
#include "decoders/AVIFImageDecoder.h"
#include "decoders/WebPImageDecoder.h"

#include <Fundrel/ImageMemoryGuard.h>
#include <Fundrel/TaskCancellation.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/ImagePreparation.h>
#include <Platform/ImageSource.h>

// How the decoder is chosen, by content and never by file name:
//   1. WebP ("RIFF"…"WEBP"): libwebp, animations included; nothing else is tried after it.
//   2. AVIF: whatever libavif's size reader accepts is decoded by libavif.
//   3. Several frames (GIF): each frame decoded on its own; on any failure the data are
//      decoded as a still image instead.
//   4. A still image through the platform's image decoders, then prepared for display.
// Each decoder is guarded by the memory guard on the size its header declares, before the
// decoder allocates; an animation on all its frames together. A caller that needs the
// still picture alone (a thumbnail) skips step 3 and the animation of step 1: only the
// first frame is read, and only it is guarded.

namespace ComicPageExtraction {

using Case = UIImageDecodingError::Case;

namespace detail {

void guardPixels(QSize pixelSize, qint64 frameCount) {
    Fundrel::checkImageFitsInMemory(
        QSizeF(pixelSize.width(), double(pixelSize.height()) * double(std::max<qint64>(1, frameCount))), 1.0);
}

Platform::Image decodeWebP(const QByteArray& data, DecodedFrames frames) {
    auto description = WebPImageDecoder::describe(data);
    if (!description) {
        throw UIImageDecodingError(Case::unableToDecodeWebP);
    }
    // The canvas first, from the first bytes; then every frame of an animation together.
    guardPixels(description->canvasSize);
    const bool firstFrameOnly = frames == DecodedFrames::first;
    if (description->animated && !firstFrameOnly) {
        const std::optional<int> frameCount = WebPImageDecoder::frameCount(data);
        if (!frameCount) {
            throw UIImageDecodingError(Case::unableToDecodeWebP);
        }
        description->frameCount = *frameCount;
        guardPixels(description->canvasSize, description->frameCount);
        if (!Platform::isDecodableSize(description->canvasSize.width(),
                                       qint64(description->canvasSize.height()) * description->frameCount)) {
            throw UIImageDecodingError(Case::unableToDecodeWebP);
        }
    }
    Platform::Image image = WebPImageDecoder::decode(data, *description, firstFrameOnly);
    if (image.isNull()) {
        throw UIImageDecodingError(Case::unableToDecodeWebP);
    }
    return image;
}

std::optional<Platform::Image> decodeAVIF(const QByteArray& data) {
    AVIFImageDecoder decoder(data);
    const auto size = decoder.readSize();
    if (!size) {
        return std::nullopt;
    }
    guardPixels(*size);
    QImage image = decoder.decode();
    if (image.isNull()) {
        throw UIImageDecodingError(Case::invalidData);
    }
    return Platform::Image(std::move(image), 1.0);
}

namespace {

// The guard on an image in memory; an animated one holds every frame's bitmap, and its
// preparation makes a copy of each.
void guardImage(const Platform::Image& image) {
    if (!image.isAnimated()) {
        Fundrel::checkFitsInMemory(image);
        return;
    }
    double pixels = 0;
    for (const Platform::ImageFrame& frame : image.frames()) {
        pixels += double(frame.image.width()) * double(frame.image.height());
    }
    Fundrel::checkImageFitsInMemory(QSizeF(pixels, 1), 1.0);
}

// The first way of decoding an image: the platform's preparation for display.
Platform::Image prepared(const Platform::Image& image, const ImagePreparation& prepare) {
    guardImage(image);
    if (std::optional<Platform::Image> result = prepare(image)) {
        return std::move(*result);
    }
    throw UIImageDecodingError(Case::unableToPrepareForDisplay);
}

// The second way: an opaque redraw.
Platform::Image redrawn(const Platform::Image& image) {
    guardImage(image);
    return redrawnOpaque(image);
}

} // namespace

Platform::Async<Platform::Image> decodedImage(Platform::Image image, ImagePreparation prepare) {
    co_await Platform::ThreadPool::shared().enter();
    guardImage(image);
    std::exception_ptr firstError;
    try {
        co_return prepared(image, prepare);
    } catch (...) {
        firstError = std::current_exception();
    }
    const auto redraw = Platform::Task<Platform::Image>::run([image]() { return redrawn(image); });
    std::exception_ptr secondError;
    try {
        co_return co_await Fundrel::cancellableValue(redraw);
    } catch (...) {
        secondError = std::current_exception();
    }
    throw UIImageDecodingError::unableToDecode({firstError, secondError});
}

Platform::Image decodedFrame(const Platform::Image& image, const ImagePreparation& prepare) {
    guardImage(image);
    std::exception_ptr firstError;
    try {
        return prepared(image, prepare);
    } catch (...) {
        firstError = std::current_exception();
    }
    std::exception_ptr secondError;
    try {
        return redrawn(image);
    } catch (...) {
        secondError = std::current_exception();
    }
    throw UIImageDecodingError::unableToDecode({firstError, secondError});
}

Platform::Async<Platform::Image> decodedAnimation(std::shared_ptr<Platform::ImageSource> source) {
    // Every frame is a full canvas: the frames together are guarded, and held to the
    // decoders' own limit, before the first is decoded.
    const QSize size = source->size();
    const int frameCount = source->frameCount();
    guardPixels(size, frameCount);
    if (!Platform::isDecodableSize(size.width(), qint64(size.height()) * frameCount)) {
        throw UIImageDecodingError(Case::unableToDecodeAnimatedImage);
    }
    // The frames decoded stay within the pixels guarded: a frame larger than the header's
    // size (the pages of a TIFF may differ) counts for what it is.
    qint64 pixelsLeft = qint64(size.width()) * size.height() * frameCount;
    QList<Platform::ImageFrame> frames;
    // Frame after frame in this loop, never a coroutine awaited per frame: where the compiler
    // makes no tail call of a coroutine's hand-back (without optimisation, under a sanitizer),
    // each frame would resume inside the one before, one stack frame deeper.
    for (int index = 0; index < frameCount; ++index) {
        std::optional<Platform::ImageFrame> frame = source->frame(index);
        if (!frame) {
            continue;
        }
        pixelsLeft -= qint64(frame->image.width()) * frame->image.height();
        if (pixelsLeft < 0) {
            throw UIImageDecodingError(Case::unableToDecodeAnimatedImage);
        }
        const Platform::Image decoded = decodedFrame(Platform::Image(frame->image), preparedForDisplay);
        frames.append({decoded.image(), frame->duration});
    }
    Platform::Image animation = Platform::Image::animated(std::move(frames), 1.0);
    if (animation.isNull()) {
        throw UIImageDecodingError(Case::unableToDecodeAnimatedImage);
    }
    co_return animation;
}

Platform::Async<Platform::Image> decodedSourceImage(std::shared_ptr<Platform::ImageSource> source, QSize fittingSize,
                                                    DecodedFrames frames) {
    co_await Platform::ThreadPool::shared().enter();
    if (source && frames == DecodedFrames::all && source->frameCount() > 1) {
        const auto animation = Platform::Task<Platform::Image>::detached(
            [source]() { return decodedAnimation(source); });
        std::optional<Platform::Image> animated;
        try {
            animated = co_await Fundrel::cancellableValue(animation);
        } catch (...) {
            // An animation that cannot be decoded is shown as a still image.
        }
        if (animated) {
            co_return std::move(*animated);
        }
    }
    if (!source) {
        throw UIImageDecodingError(Case::invalidData);
    }
    guardPixels(source->size());
    std::optional<Platform::ImageFrame> still = fittingSize.isEmpty() ? source->frame(0) : source->reducedFrame(fittingSize);
    if (!still) {
        throw UIImageDecodingError(Case::invalidData);
    }
    // A reduced bitmap keeps the full image's size in points.
    Platform::Image image(std::move(still->image));
    if (source->size().isValid() && image.pixelSize() != source->size()) {
        image = Platform::Image(image.image(), QSizeF(source->size()));
    }
    co_return co_await ComicPageExtraction::decodedImage(std::move(image));
}

std::optional<Platform::Image> preparedForDisplay(const Platform::Image& image) {
    return Platform::preparedForDisplay(image);
}

} // namespace detail

Platform::Async<Platform::Image> decodedImage(Platform::Image image) {
    return detail::decodedImage(std::move(image), detail::preparedForDisplay);
}

Platform::Async<Platform::Image> decodedImage(QByteArray data, QSize fittingSize, DecodedFrames frames) {
    co_await Platform::ThreadPool::shared().enter();
    if (isWebPData(data)) {
        co_return detail::decodeWebP(data, frames);
    }
    if (std::optional<Platform::Image> avif = detail::decodeAVIF(data)) {
        co_return std::move(*avif);
    }
    // Describing reads the header only; the source is shared with the tasks that decode.
    const auto describe = Platform::Task<std::shared_ptr<Platform::ImageSource>>::detached(
        [data]() { return std::shared_ptr<Platform::ImageSource>(Platform::ImageSource::create(data)); });
    std::shared_ptr<Platform::ImageSource> source = co_await Fundrel::cancellableValue(describe);
    co_return co_await detail::decodedSourceImage(std::move(source), fittingSize, frames);
}

} // namespace ComicPageExtraction
