/*
 * Reads WebP headers and decodes stills, scaled stills and animations into Platform images through
 * the run-time table of libwebp functions. The work goes in two steps: describe() reads the
 * header, and its result then picks the decoding path, the bitmap's size and its pixel format. For
 * a whole animation the caller also stores frameCount()'s answer in the description, because
 * decoding checks it against the file. A failure at any step gives an empty result, not a partial
 * picture.
 */
#include "WebPImageDecoder.h"

#include "WebPHandles.h"

#include <Platform/ImageSource.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ComicPageExtraction::detail {

namespace {
// Only a view: the bytes stay owned by `data`, which must outlive a demuxer or animation decoder
// made from it.
WebPData webpData(const QByteArray& data) {
    return WebPData{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}
} // namespace

std::optional<WebPDescription> WebPImageDecoder::describe(const QByteArray& data) {
    // Without the libraries no WebP file can be read: every one is then undecodable.
    const WebPLibrary* webp = WebPLibrary::shared();
    WebPBitstreamFeatures features;
    if (webp == nullptr ||
        webp->getFeatures(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &features) !=
            VP8_STATUS_OK) {
        return std::nullopt;
    }
    // frameCount keeps its default of 1 here, for an animation too.
    WebPDescription description;
    description.canvasSize = QSize(features.width, features.height);
    description.hasAlpha = features.has_alpha;
    description.animated = features.has_animation;
    // Widened before multiplying, so a large canvas does not overflow int. For 1000 x 2000 pixels,
    // heldBytes is 0 for lossy without alpha, 2,000,000 for lossy with alpha and 8,000,000 for the
    // other formats.
    const qint64 pixels = qint64(features.width) * features.height;
    // Format 2 is lossless; 0 (mixed) is an animation, whose frames may be either.
    description.heldBytes = features.format == 1 ? (features.has_alpha ? pixels : 0) : pixels * 4;
    return description;
}

std::optional<int> WebPImageDecoder::frameCount(const QByteArray& data) {
    const WebPLibrary* webp = WebPLibrary::shared();
    if (webp == nullptr) {
        return std::nullopt;
    }
    const WebPData bytes = webpData(data);
    const WebPDemuxerPtr demuxer(webp->demux(&bytes));
    if (!demuxer) {
        return std::nullopt;
    }
    const int count = int(webp->demuxGetI(demuxer.get(), WEBP_FF_FRAME_COUNT));
    return count >= 1 ? std::optional<int>(count) : std::nullopt;
}

Platform::Image WebPImageDecoder::decode(const QByteArray& data, const WebPDescription& description,
                                         bool firstFrameOnly) {
    // The one check for a missing library on this path: decodeStill() and decodeAnimation() use
    // shared() without testing it.
    if (WebPLibrary::shared() == nullptr ||
        !Platform::isDecodableSize(description.canvasSize.width(), description.canvasSize.height())) {
        return {};
    }
    return description.animated ? decodeAnimation(data, description, firstFrameOnly) : decodeStill(data, description);
}

QSize WebPImageDecoder::reducedSize(QSize canvasSize, QSize fittingSize) {
    if (canvasSize.isEmpty() || fittingSize.isEmpty()) {
        return canvasSize;
    }
    // The tighter side decides. A 1001 x 2000 canvas fitted in 1000 x 1000 has ratios of about
    // 0.999 and 0.5; 0.5 wins and gives 501 x 1000, since 500.5 is rounded up.
    const double ratio = std::min(double(fittingSize.width()) / canvasSize.width(),
                                  double(fittingSize.height()) / canvasSize.height());
    // A picture that already fits is never enlarged.
    if (!(ratio < 1)) {
        return canvasSize;
    }
    return QSize(std::max(1, int(std::ceil(canvasSize.width() * ratio))),
                 std::max(1, int(std::ceil(canvasSize.height() * ratio))));
}

Platform::Image WebPImageDecoder::decodeReduced(const QByteArray& data, const WebPDescription& description,
                                                QSize size) {
    const WebPLibrary* webp = WebPLibrary::shared();
    if (webp == nullptr || description.animated || size.isEmpty() ||
        !Platform::isDecodableSize(description.canvasSize.width(), description.canvasSize.height())) {
        return {};
    }
    QImage image(size, description.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    WebPDecoderConfig config;
    // This call resets the whole config, so it has to come before the fields are set; it fails
    // when the library's ABI does not match the headers.
    if (image.isNull() || !webp->initDecoderConfig(&config)) {
        return {};
    }
    config.options.use_scaling = 1;
    config.options.scaled_width = size.width();
    config.options.scaled_height = size.height();
    // Into the bitmap allocated here: libwebp allocates no output of its own.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    if (webp->decodeWithConfig(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), &config) !=
        VP8_STATUS_OK) {
        return {};
    }
    return Platform::Image(image, 1.0);
}

Platform::Image WebPImageDecoder::decodeStill(const QByteArray& data, const WebPDescription& description) {
    QImage image(description.canvasSize,
                 description.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // The null test comes first, so libwebp is never given the bits of a bitmap that could not be
    // allocated.
    if (image.isNull() ||
        !WebPLibrary::shared()->decodeRGBAInto(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), image.bits(),
                            size_t(image.sizeInBytes()), int(image.bytesPerLine()))) {
        return {};
    }
    return Platform::Image(image, 1.0);
}

Platform::Image WebPImageDecoder::decodeAnimation(const QByteArray& data, const WebPDescription& description,
                                                  bool firstFrameOnly) {
    const WebPLibrary& webp = *WebPLibrary::shared();
    WebPAnimDecoderOptions options;
    if (!webp.animDecoderOptionsInit(&options)) {
        return {};
    }
    options.color_mode = MODE_RGBA;
    const WebPData bytes = webpData(data);
    const WebPAnimDecoderPtr decoder(webp.animDecoderNew(&bytes, &options));
    WebPAnimInfo info;
    // The copy below takes its row length and row count from the description, so a canvas of
    // another size would be read at the wrong offsets or past its end. The frame count matters
    // only when all frames are wanted.
    if (!decoder || !webp.animDecoderGetInfo(decoder.get(), &info) ||
        QSize(int(info.canvas_width), int(info.canvas_height)) != description.canvasSize ||
        (!firstFrameOnly && int(info.frame_count) != description.frameCount)) {
        return {};
    }
    QList<Platform::ImageFrame> frames;
    // End of the frame before. Ends at 100 and 250 ms give delays of 0.1 and 0.15 s; the first is
    // counted from 0.
    int previousTimestamp = 0;
    while (webp.animDecoderHasMoreFrames(decoder.get())) {
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        // A damaged frame discards the frames already decoded too.
        if (!webp.animDecoderGetNext(decoder.get(), &canvas, &timestamp)) {
            return {};
        }
        QImage frame(description.canvasSize, QImage::Format_RGBA8888);
        if (frame.isNull()) {
            return {};
        }
        // The decoder's canvas is tightly packed and reused for the next frame.
        const size_t rowBytes = size_t(description.canvasSize.width()) * 4;
        for (int y = 0; y < frame.height(); ++y) {
            std::memcpy(frame.scanLine(y), canvas + size_t(y) * rowBytes, rowBytes);
        }
        // Timestamps are the end of each frame, in milliseconds.
        frames.append({frame, std::max(0, timestamp - previousTimestamp) / 1000.0});
        previousTimestamp = timestamp;
        if (firstFrameOnly) {
            return Platform::Image(frame, 1.0);
        }
    }
    return Platform::Image::animated(frames, 1.0);
}

} // namespace ComicPageExtraction::detail
