/*
 * Converts bitmaps ahead of drawing: a still image swaps its one bitmap, an animated one is
 * rebuilt from its converted frames. A single failed conversion gives up the whole image.
 */
#include <Platform/ImagePreparation.h>

namespace Platform {

namespace {
QImage prepared(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}
} // namespace

std::optional<Image> preparedForDisplay(const Image& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    // withPixels drops the frames, so it serves still images only.
    if (!image.isAnimated()) {
        QImage pixels = prepared(image.image());
        if (pixels.isNull()) {
            return std::nullopt;
        }
        return image.withPixels(std::move(pixels));
    }
    QList<ImageFrame> frames;
    for (const ImageFrame& frame : image.frames()) {
        QImage pixels = prepared(frame.image);
        if (pixels.isNull()) {
            return std::nullopt;
        }
        frames.append({std::move(pixels), frame.duration});
    }
    return Image::animated(std::move(frames), image.scale());
}

} // namespace Platform
