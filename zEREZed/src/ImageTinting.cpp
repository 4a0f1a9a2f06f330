#include <zEREZed/ImageTinting.h>

#include <QPainter>

namespace zEREZed {

std::optional<Platform::Image> tinted(const Platform::Image& image, const QColor& color) {
    if (image.isNull()) {
        return std::nullopt;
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
