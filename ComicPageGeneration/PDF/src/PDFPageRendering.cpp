#include "PDFPageRendering.h"

#include "PDFFile.h"

#include <ComicPageGeneration/ImageSizeLimitFilter.h>
#include <ComicPageGeneration/PDFPageImageGenerator.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/ThreadPool.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>

namespace ComicPageGeneration::detail {

namespace {

Platform::Async<QSizeF> limitedRenderSize(QSizeF boxSize) {
    co_await ImageSizeLimitFilter::shared().enter();
    co_return PDFPageImageGenerator::renderSize(boxSize, ImageSizeLimitFilter::physicalMemory());
}

Platform::Async<double> mainScreenScale() {
    co_await Platform::MainActor::shared().enter();
    // A host without a GUI application (the thumbnailer) has no screen: scale 1.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    co_return screen ? screen->devicePixelRatio() : 1.0;
}

bool isDrawableSide(double pixels) {
    return std::isfinite(pixels) && pixels >= 1 && pixels <= maximumPageBitmapSide;
}

// Draws the page's crop box, as its rotation shows it, stretched over `pixelSize`: an opaque
// bitmap of exactly that size, or a null image.
QImage drawnBitmap(const PDFFile& file, int index, QSizeF rotatedBoxSize, QSize pixelSize) {
    return file.use([&](poppler::document& document) {
        const std::unique_ptr<poppler::page> page(document.create_page(index));
        if (!page) {
            return QImage();
        }
        poppler::page_renderer renderer;
        // Smooth edges and text, unhinted: hinting thickens small text in a reduced page.
        renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
        renderer.set_image_format(poppler::image::format_argb32);
        renderer.set_paper_color(0xffffffff);
        const double xResolution = 72.0 * pixelSize.width() / rotatedBoxSize.width();
        const double yResolution = 72.0 * pixelSize.height() / rotatedBoxSize.height();
        const poppler::image bitmap =
            renderer.render_page(page.get(), xResolution, yResolution, 0, 0, pixelSize.width(), pixelSize.height());
        if (!bitmap.is_valid()) {
            return QImage();
        }
        // Copied out of poppler's buffer, which goes with `bitmap`. Drawn on opaque paper, so
        // dropping the alpha channel changes no pixel.
        QImage drawn = QImage(reinterpret_cast<const uchar*>(bitmap.const_data()), bitmap.width(), bitmap.height(),
                              bitmap.bytes_per_row(), QImage::Format_ARGB32)
                           .convertToFormat(QImage::Format_RGB32);
        if (drawn.size() != pixelSize) {
            // Poppler rounds the page to whole pixels itself; the bitmap keeps the size asked for.
            QImage canvas(pixelSize, QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter(&canvas).drawImage(QPoint(0, 0), drawn);
            return canvas;
        }
        return drawn;
    });
}

std::optional<Platform::Image> drawPage(const PDFFile& file, int index, QSizeF rotatedBoxSize, QSizeF size,
                                        double scale, QSize fittingSize) {
    const double width = std::ceil(size.width() * scale);
    const double height = std::ceil(size.height() * scale);
    if (!isDrawableSide(width) || !isDrawableSide(height)) {
        return std::nullopt;
    }
    QSize pixelSize{int(width), int(height)};
    // A picture drawn small needs only the bitmap fitted within it, sides rounded up.
    const double reduction = fittingSize.isEmpty() ? 1.0
                                                   : std::min(fittingSize.width() / width, fittingSize.height() / height);
    const bool reduced = reduction < 1;
    if (reduced) {
        pixelSize = QSize(int(std::ceil(width * reduction)), int(std::ceil(height * reduction)));
    }
    QImage canvas = drawnBitmap(file, index, rotatedBoxSize, pixelSize);
    if (canvas.isNull()) {
        return std::nullopt;
    }
    if (reduced) {
        // A thumbnail's small bitmap is answered as drawn: the JPEG round trip would not
        // change it visibly at that size, and its codec lookup costs more than the drawing.
        return Platform::Image(std::move(canvas), size);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(100);
    if (!writer.write(canvas)) {
        return std::nullopt;
    }
    QImage decoded = QImage::fromData(jpeg, "JPEG");
    if (decoded.isNull()) {
        return std::nullopt;
    }
    // The bitmap has whole pixels; the image keeps the render size in points, fractions kept.
    return Platform::Image(std::move(decoded), size);
}

Platform::Async<std::optional<Platform::Image>> render(std::shared_ptr<const PDFFile> file, int index,
                                                       QRectF rotatedBox, QSize fittingSize) {
    if (!(rotatedBox.width() > 0) || !(rotatedBox.height() > 0) || !std::isfinite(rotatedBox.width()) ||
        !std::isfinite(rotatedBox.height())) {
        co_return std::nullopt;
    }
    const QSizeF size = co_await limitedRenderSize(rotatedBox.size());
    const double scale = co_await mainScreenScale();
    co_await Platform::ThreadPool::shared().enter();
    co_return drawPage(*file, index, rotatedBox.size(), size, scale, fittingSize);
}

} // namespace

Platform::Async<std::optional<Platform::Image>> renderPageImage(std::shared_ptr<const PDFFile> file, int index,
                                                                QRectF rotatedBox, QSize fittingSize) {
    auto body = [file, index, rotatedBox, fittingSize]() {
        return render(file, index, rotatedBox, fittingSize);
    };
    const auto task = Platform::Task<std::optional<Platform::Image>>::detached(body);
    co_return co_await task.cancellableValue();
}

} // namespace ComicPageGeneration::detail
