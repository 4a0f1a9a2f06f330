#include <zEREZed/ImageTinting.h>

#include <QPainter>

#include <cmath>

namespace zEREZed {

std::optional<Platform::Image> tinted(const Platform::Image& image, const QColor& color) {
    if (image.isNull()) {
        // No bitmap, so no mask: the whole rectangle of the image's size takes the colour.
        // Without a size no drawing context can be made.
        const QSizeF size = image.size();
        const QSize pixels(int(std::ceil(size.width() * image.scale())), int(std::ceil(size.height() * image.scale())));
        if (pixels.isEmpty()) {
            return std::nullopt;
        }
        QImage filled(pixels, QImage::Format_ARGB32_Premultiplied);
        filled.fill(color);
        return Platform::Image(std::move(filled), size);
    }
    QImage result = image.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // Keeps the image's alpha as the mask and replaces its colours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
    return Platform::Image(std::move(result), image.scale());
}

} // namespace zEREZed
