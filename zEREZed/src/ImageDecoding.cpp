#include "ImageDecoding.h"

#include <Platform/ImageSource.h>
#include <Platform/SelfContainedSVG.h>

#include <QBuffer>
#include <QImageReader>

namespace zEREZed::detail {

namespace {

// Book images are pages and covers; anything past this is a hostile header.
constexpr qint64 maximumPixels = 20000LL * 20000LL;

// JPEG and PNG, told by their signatures, open only their own handler; anything else is
// left to Qt's plugins to recognise, but SVG (covers among them), which is read made
// self-contained (Qt's SVG reader opens every file a document names).
QByteArray signatureFormat(const QByteArray& bytes) {
    if (Platform::isJpegData(bytes)) {
        return "jpeg";
    }
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return "png";
    }
    return {};
}

std::optional<Platform::Image> decode(QIODevice& device, const QByteArray& format) {
    QImageReader reader(&device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    reader.setAutoDetectImageFormat(format.isEmpty());
    // The format alone looks at the first bytes only; the size would parse an SVG document.
    if (format.isEmpty() && Platform::isSVGFormat(reader.format())) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > maximumPixels) {
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return Platform::Image(std::move(image));
}

} // namespace

std::optional<Platform::Image> decodeImage(const QByteArray& bytes) {
    // Qt's reader has no bound on a JPEG's scans, each a pass over the whole picture: a few
    // thousand scans of a few bytes each take seconds to minutes.
    if (!Platform::hasDecodableScanCount(bytes)) {
        return std::nullopt;
    }
    QByteArray readable = bytes;
    QByteArray format = signatureFormat(bytes);
    if (format.isEmpty() && Platform::isSVGData(bytes)) {
        std::optional<QByteArray> svg = Platform::selfContainedSVG(bytes);
        if (!svg) {
            return std::nullopt;
        }
        readable = std::move(*svg);
        format = "svg";
    }
    QBuffer buffer;
    buffer.setData(readable);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return decode(buffer, format);
}

} // namespace zEREZed::detail
