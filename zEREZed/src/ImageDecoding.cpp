#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>

namespace zEREZed::detail {

namespace {

// Book images are pages and covers; anything past this is a hostile header.
constexpr qint64 maximumPixels = 20000LL * 20000LL;

std::optional<Platform::Image> decode(QIODevice& device) {
    QImageReader reader(&device);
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
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return decode(buffer);
}

} // namespace zEREZed::detail
