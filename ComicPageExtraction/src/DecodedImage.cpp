#include <ComicPageExtraction/UIImageDecoding.h>

#include <ComicPageExtraction/UIImageDecodingError.h>
#include <ComicPageExtraction/WebPData.h>

#include "ImageDecodingSteps.h"
#include "ImageRedraw.h"
#include "decoders/AVIFImageDecoder.h"
#include "decoders/WebPImageDecoder.h"

#include <Fundrel/ImageMemoryError.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Fundrel/TaskCancellation.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/ImagePreparation.h>
#include <Platform/ImageSource.h>

#include <algorithm>
#include <exception>

// How the decoder is chosen, by content and never by file name:
//   1. WebP ("RIFF"…"WEBP"): libwebp, animations included; nothing else is tried after it.
//   2. AVIF: whatever libavif's size reader accepts is decoded by libavif.
//   3. Several frames (GIF): each frame decoded on its own; on any failure the data are
//      decoded as a still image instead.
//   4. A still image through the platform's image decoders, then prepared for display.
// Each decoder is guarded by the memory guard on the size its header declares, before the
// decoder allocates; an animation on all its frames together. A still picture is counted
// once, on the bitmap it is read into: one that does not fit is read reduced where its
// decoder can (JPEG, PNG, WebP), and refused from its header where it cannot; the bitmap
// read is then prepared without being guarded again. A caller that needs the still picture
// alone (a thumbnail) skips step 3 and the animation of step 1: only the first frame is
// read, and only it is guarded.

namespace ComicPageExtraction {

using Case = UIImageDecodingError::Case;

namespace detail {

void guardPixels(QSize pixelSize, qint64 frameCount) {
    Fundrel::checkImageFitsInMemory(
        QSizeF(pixelSize.width(), double(pixelSize.height()) * double(std::max<qint64>(1, frameCount))), 1.0);
}

QSize fittingSizeWithinMemory(QSize size, QSize fittingSize, qint64 heldBytes,
                              const std::function<QSize(QSize)>& reducedSize) {
    // The guard counts a read's bitmap together with what its decoder holds beside it.
    const auto cost = [heldBytes](QSize read) {
        return QSizeF(double(read.width()) * double(read.height()) + double(std::max<qint64>(0, heldBytes)) / 4, 1);
    };
    QSize smallest = reducedSize(fittingSize);
    try {
        Fundrel::checkImageFitsInMemory(cost(smallest), 1.0);
        return fittingSize;
    } catch (const Fundrel::ImageMemoryError&) {
        if (size.isEmpty()) {
            throw;
        }
        // The sides halved again and again, as long as the decoder still reads the picture smaller.
        const std::exception_ptr refusal = std::current_exception();
        const auto pixels = [](QSize read) { return qint64(read.width()) * read.height(); };
        for (qint64 divisor = 2; size.width() / divisor > 0 || size.height() / divisor > 0; divisor *= 2) {
            const QSize fitting(int(std::max<qint64>(1, size.width() / divisor)),
                                int(std::max<qint64>(1, size.height() / divisor)));
            const QSize read = reducedSize(fitting);
            if (pixels(read) >= pixels(smallest)) {
                continue;
            }
            smallest = read;
            if (Fundrel::imageFitsInMemory(cost(read), 1.0)) {
                return fitting;
            }
        }
        std::rethrow_exception(refusal);
    }
}

Platform::Image decodeWebP(const QByteArray& data, DecodedFrames frames, QSize fittingSize) {
    auto description = WebPImageDecoder::describe(data);
    if (!description) {
        throw UIImageDecodingError(Case::unableToDecodeWebP);
    }
    const QSize canvas = description->canvasSize;
    if (!description->animated) {
        // A still picture is read as small as the fitting size allows, or the memory left asks.
        const auto reducedSize = [canvas](QSize fitting) { return WebPImageDecoder::reducedSize(canvas, fitting); };
        const QSize read = reducedSize(fittingSizeWithinMemory(canvas, fittingSize, description->heldBytes, reducedSize));
        Platform::Image image = read == canvas ? WebPImageDecoder::decode(data, *description)
                                               : WebPImageDecoder::decodeReduced(data, *description, read);
        if (image.isNull()) {
            throw UIImageDecodingError(Case::unableToDecodeWebP);
        }
        // A reduced bitmap keeps the picture's size in points.
        return read == canvas ? image : Platform::Image(image.image(), QSizeF(canvas));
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
                                                    DecodedFrames frames, qint64 heldBytes) {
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
    co_return stillImage(*source, fittingSize, heldBytes);
}

Platform::Image stillImage(Platform::ImageSource& source, QSize fittingSize, qint64 heldBytes) {
    const QSize size = source.size();
    const QSize fitting = fittingSizeWithinMemory(size, fittingSize, heldBytes,
                                                  [&source](QSize fitting) { return source.reducedSize(fitting); });
    std::optional<Platform::ImageFrame> still = fitting.isEmpty() ? source.frame(0) : source.reducedFrame(fitting);
    if (!still) {
        throw UIImageDecodingError(Case::invalidData);
    }
    return preparedPicture(std::move(still->image), size);
}

Platform::Image preparedPicture(QImage pixels, QSize pictureSize) {
    // Converted where it lies when the pixel size stays (Qt does so for a bitmap it alone
    // holds), so that the picture is not held twice; its memory was counted from its header.
    const QImage::Format format = pixels.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage prepared = std::move(pixels).convertToFormat(format);
    const auto withSize = [pictureSize](QImage bitmap) {
        // A reduced bitmap keeps the full picture's size in points.
        if (pictureSize.isValid() && bitmap.size() != pictureSize) {
            return Platform::Image(std::move(bitmap), QSizeF(pictureSize));
        }
        return Platform::Image(std::move(bitmap), 1.0);
    };
    if (!prepared.isNull()) {
        return withSize(std::move(prepared));
    }
    // A conversion that could not be made in place leaves the bitmap as it was: the usual
    // ways then, guarded as for any image in memory.
    return decodedFrame(withSize(std::move(pixels)), preparedForDisplay);
}

qint64 heldBytesOfRead(const QByteArray& data) {
    // A JPEG stored in several scans keeps every coefficient, whatever the read's size. (An
    // interlaced PNG's whole picture, which its cost also names, is the bitmap it is read into.)
    if (!Platform::isJpegData(data)) {
        return 0;
    }
    const std::optional<Platform::ReducedReadCost> cost = Platform::reducedReadCost(data);
    return cost ? cost->heldBytes : 0;
}

std::optional<Platform::Image> preparedForDisplay(const Platform::Image& image) {
    return Platform::preparedForDisplay(image);
}

} // namespace detail

Platform::Async<Platform::Image> decodedImage(Platform::Image image) {
    return detail::decodedImage(std::move(image), detail::preparedForDisplay);
}

std::optional<StillPictureRead> stillPictureRead(const QByteArray& data, QSize fittingSize) {
    if (isWebPData(data)) {
        const std::optional<detail::WebPDescription> description = detail::WebPImageDecoder::describe(data);
        if (!description) {
            return std::nullopt;
        }
        const QSize canvas = description->canvasSize;
        // libwebp's animation decoder reads whole canvases.
        return StillPictureRead{canvas,
                                description->animated ? canvas
                                                      : detail::WebPImageDecoder::reducedSize(canvas, fittingSize),
                                description->heldBytes};
    }
    const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(data);
    if (!source) {
        return std::nullopt;
    }
    return StillPictureRead{source->size(), source->reducedSize(fittingSize), detail::heldBytesOfRead(data)};
}

bool isRefusedFromHeader(const QByteArray& data) {
    if (!Platform::hasDecodableScanCount(data)) {
        return true;
    }
    const std::optional<StillPictureRead> read = stillPictureRead(data, QSize());
    return read && !read->pictureSize.isEmpty() &&
           !Platform::isDecodableSize(read->pictureSize.width(), read->pictureSize.height());
}

Platform::Image decodedStillImage(const QByteArray& data, QSize fittingSize) {
    if (isWebPData(data)) {
        return detail::decodeWebP(data, DecodedFrames::first, fittingSize);
    }
    if (std::optional<Platform::Image> avif = detail::decodeAVIF(data)) {
        return std::move(*avif);
    }
    const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(data);
    if (!source) {
        throw UIImageDecodingError(Case::invalidData);
    }
    return detail::stillImage(*source, fittingSize, detail::heldBytesOfRead(data));
}

Platform::Async<Platform::Image> decodedImage(QByteArray data, QSize fittingSize, DecodedFrames frames) {
    co_await Platform::ThreadPool::shared().enter();
    if (isWebPData(data)) {
        co_return detail::decodeWebP(data, frames, fittingSize);
    }
    if (std::optional<Platform::Image> avif = detail::decodeAVIF(data)) {
        co_return std::move(*avif);
    }
    // Describing reads the header only; the source is shared with the tasks that decode.
    const auto describe = Platform::Task<std::shared_ptr<Platform::ImageSource>>::detached(
        [data]() { return std::shared_ptr<Platform::ImageSource>(Platform::ImageSource::create(data)); });
    std::shared_ptr<Platform::ImageSource> source = co_await Fundrel::cancellableValue(describe);
    co_return co_await detail::decodedSourceImage(std::move(source), fittingSize, frames, detail::heldBytesOfRead(data));
}

} // namespace ComicPageExtraction
