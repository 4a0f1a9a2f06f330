/*
 * Paints a bitmap onto a black canvas of its own pixel size, with a separate error case for a
 * missing source, a canvas that cannot be allocated and a painter that fails.
 */
#include "ImageRedraw.h"

#include <ComicPageExtraction/UIImageDecodingError.h>

#include <QPainter>

namespace ComicPageExtraction::detail {

Platform::Image redrawnOpaque(const Platform::Image& image) {
    using Case = UIImageDecodingError::Case;
    const QImage& bitmap = image.image();
    if (bitmap.isNull()) {
        throw UIImageDecodingError(Case::unableToGetCGImage);
    }
    QImage context(bitmap.size(), QImage::Format_RGB32);
    if (context.isNull()) {
        throw UIImageDecodingError(Case::unableToCreateCGContext);
    }
    // No alpha: what the bitmap leaves transparent is black, as in a context without alpha.
    context.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&context)) {
        throw UIImageDecodingError(Case::unableToDrawImageFromContext);
    }
    painter.drawImage(QRect(QPoint(0, 0), bitmap.size()), bitmap);
    // Painting is ended explicitly, both to learn whether it succeeded and because the canvas is
    // moved into the result below, which must not happen under an active painter.
    if (!painter.end()) {
        throw UIImageDecodingError(Case::unableToDrawImageFromContext);
    }
    return Platform::Image(std::move(context), 1.0);
}

} // namespace ComicPageExtraction::detail
