#pragma once

#include <Platform/Image.h>

#include <QByteArray>
#include <QSize>

#include <optional>

namespace ComicPageExtraction::detail {

/// What a WebP header says, read without decoding.
struct WebPDescription {
    QSize canvasSize;
    int frameCount = 1;
    bool animated = false;
    bool hasAlpha = false;
    /// Bytes libwebp holds while it decodes, whatever the output's size: a lossless picture
    /// is decoded whole (4 bytes a pixel) and an alpha plane too (1 byte a pixel).
    qint64 heldBytes = 0;
};

/// libwebp's decoders for one WebP file: a still image, or every frame of an animation with
/// its delay. Stateless functions; the data are read in place.
class WebPImageDecoder {
public:
    /// The header's canvas size, whether it is an animation and has alpha (frame count 1).
    /// Nothing when libwebp cannot read the header.
    static std::optional<WebPDescription> describe(const QByteArray& data);
    /// The frame count of an animation, read by the demuxer from the chunk headers; nothing
    /// when the file cannot be demuxed.
    static std::optional<int> frameCount(const QByteArray& data);

    /// Decodes the image (scale 1): a still image, or an animated image whose frames are the
    /// full canvas after each frame, with the delay of each; with `firstFrameOnly`, the canvas
    /// after the first frame as a still image (the description's frame count is then not
    /// used). Allocates what `description` promised, so the caller guards memory on it
    /// first. A null image when libwebp fails.
    static Platform::Image decode(const QByteArray& data, const WebPDescription& description,
                                  bool firstFrameOnly = false);

    /// The size a still picture is decoded at to fit within `fittingSize`: the canvas fitted
    /// within it, sides rounded up; the canvas itself when the fitting size has no area or is
    /// not smaller.
    static QSize reducedSize(QSize canvasSize, QSize fittingSize);
    /// A still picture decoded at `size` (libwebp scales as it decodes, so only the smaller
    /// bitmap is allocated, beside what the description holds). A null image when libwebp fails.
    static Platform::Image decodeReduced(const QByteArray& data, const WebPDescription& description, QSize size);

private:
    static Platform::Image decodeStill(const QByteArray& data, const WebPDescription& description);
    static Platform::Image decodeAnimation(const QByteArray& data, const WebPDescription& description,
                                           bool firstFrameOnly);
};

} // namespace ComicPageExtraction::detail
