/*
 * Resizes, crops, rotates, tints and averages images, and makes new ones from a colour, a text or
 * a bundled file. Most operations pass detail::render a size, a scale and a callback that paints;
 * cropping, averaging and loading work on the bitmap or file directly. scaled and optimized draw
 * at scale 1, so their sizes are pixel counts, while the other drawing functions use the scale of
 * the screen. Functions returning an optional leave it empty when no picture can be produced.
 */
#include <Fundrel/ImageDrawing.h>

#include <Fundrel/ImageMemoryGuard.h>

#include "detail/Rendering.h"

#include <Platform/SelfContainedSVG.h>

#include <QFontDatabase>
#include <QImageReader>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>

namespace Fundrel {

namespace {

// The bitmap is stretched to fill the rectangle, so keeping the proportions is up to the caller.
void drawImage(QPainter& painter, const Platform::Image& image, const QRectF& rect)
{
    painter.drawImage(rect, image.image());
}

// Exact equality: a size within rounding of the target is still redrawn.
bool sameSize(QSizeF a, QSizeF b)
{
    return a.width() == b.width() && a.height() == b.height();
}

// The image redrawn at exactly `target` pixels, scale 1.
Platform::Image redrawn(const Platform::Image& image, QSizeF target)
{
    return detail::render(target, 1.0, [&](QPainter& painter) { drawImage(painter, image, QRectF(QPointF(), target)); });
}

// The image's alpha filled with one colour (a template image drawn in that colour).
QImage filledShape(const QImage& image, const QColor& color)
{
    QImage shape = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    // SourceIn keeps the alpha already in the bitmap and takes the colour from the fill. An opaque
    // image therefore becomes a solid rectangle.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    return shape;
}

// The scale an image file declares with an "@<n>x" suffix of its name; 1 without one.
double fileScale(const QString& name)
{
    static const QRegularExpression suffix(QStringLiteral("@(\\d+)x$"));
    const QRegularExpressionMatch match = suffix.match(name);
    const double scale = match.hasMatch() ? match.captured(1).toDouble() : 1.0;
    // A name ending in "@0x" would give scale 0, which no size can be worked out from, so it
    // counts as 1.
    return scale >= 1 ? scale : 1.0;
}

} // namespace

// The size in pixels: 10 by 20 at scale 2 gives 20 by 40.
QSizeF scaledSize(const Platform::Image& image)
{
    if (image.scale() == 1)
        return image.size();
    return image.size() * image.scale();
}

bool isLandscape(const Platform::Image& image)
{
    return image.size().width() > image.size().height();
}

Platform::Image scaled(const Platform::Image& image, double by)
{
    const QSizeF pixels = scaledSize(image);
    // Rounded up so that a partly covered pixel is kept. An image of 10 by 20 at scale 2 has 20 by
    // 40 pixels, and by 1.5 the target is 30 by 60.
    const QSizeF target(std::ceil(pixels.width() * by), std::ceil(pixels.height() * by));
    if (sameSize(image.size(), target))
        return image;
    return redrawn(image, target);
}

// Makes the longer side of the image as long as the longer side of optimizationSize in pixels and
// keeps the proportions. For 100 by 50 at scale 2 the longest side is 200, so a 400 by 300 image
// becomes 200 by 150. There is no upper limit, so a smaller image is enlarged.
Platform::Image optimized(const Platform::Image& image, QSizeF optimizationSize, double scale)
{
    const double longest = std::max(optimizationSize.width() * scale, optimizationSize.height() * scale);
    const QSizeF size = image.size();
    const QSizeF target = isLandscape(image) ? QSizeF(longest, std::ceil(longest / size.width() * size.height()))
                                             : QSizeF(std::ceil(longest / size.height() * size.width()), longest);
    if (sameSize(size, target))
        return image;
    return redrawn(image, target);
}

// Stretches to newSize without keeping the proportions. The rendering mode is copied over because
// the drawn result is a new image.
Platform::Image imageWith(const Platform::Image& image, QSizeF newSize)
{
    return detail::render(newSize, detail::screenScale(),
                          [&](QPainter& painter) { drawImage(painter, image, QRectF(QPointF(), newSize)); })
        .withRenderingMode(image.renderingMode());
}

// Crops to a rectangle given in the units of the image's size, not in pixels. The result has scale
// 1, so its size is the number of pixels cut out.
std::optional<Platform::Image> subImageIn(const Platform::Image& image, QRectF rect)
{
    const double scale = image.scale();
    const QRectF pixels(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale);
    const QRectF normalized = pixels.normalized();
    // NaN or infinity must stop here, since the edges are turned into integers further down.
    if (image.isNull() || !std::isfinite(normalized.left()) || !std::isfinite(normalized.top())
        || !std::isfinite(normalized.right()) || !std::isfinite(normalized.bottom()))
        return std::nullopt;
    // Whole pixels around the rectangle, then only those inside the bitmap.
    const QRectF bitmap(QPointF(), QSizeF(image.image().size()));
    // With scale 2, x 1.2 and width 3 the edges are 2.4 and 8.4 pixels, which widen to 2 and 9.
    // The clipping matters because QImage::copy would fill the area outside the bitmap with blank
    // pixels.
    const QRectF whole = QRectF(QPointF(std::floor(normalized.left()), std::floor(normalized.top())),
                                QPointF(std::ceil(normalized.right()), std::ceil(normalized.bottom())))
                             .intersected(bitmap);
    if (whole.isEmpty())
        return std::nullopt;
    const QImage cropped = image.image().copy(whole.toRect());
    if (cropped.isNull())
        return std::nullopt;
    return Platform::Image(cropped, 1.0);
}

Platform::Image rotate(const Platform::Image& image, float radians)
{
    const double angle = double(radians);
    const QSizeF size = image.size();
    const QRectF turned = QTransform().rotateRadians(angle).mapRect(QRectF(QPointF(), size));
    // The box around the turned image loses its fraction: a 10 by 10 image turned by 45 degrees
    // needs 14.14 and gets 14.
    const QSizeF newSize(std::floor(turned.width()), std::floor(turned.height()));
    return detail::render(newSize, detail::screenScale(), [&](QPainter& painter) {
        // Moving the origin to the middle before turning, then drawing the image centred on it,
        // makes the image turn about its own centre rather than a corner.
        painter.translate(newSize.width() * 0.5, newSize.height() * 0.5);
        // QPainter takes degrees, while the transform above took radians.
        painter.rotate(qRadiansToDegrees(angle));
        drawImage(painter, image, QRectF(-size.width() * 0.5, -size.height() * 0.5, size.width(), size.height()));
    });
}

std::optional<Platform::Image> with(const QColor& color, QSizeF size)
{
    const Platform::Image result = detail::render(
        size, detail::screenScale(), [&](QPainter& painter) { painter.fillRect(QRectF(QPointF(), size), color); });
    if (result.isNull())
        return std::nullopt;
    return result;
}

std::optional<Platform::Image> with(const QString& emoji, double size)
{
    const QRectF square(0, 0, size, size);
    const Platform::Image result = detail::render(square.size(), detail::screenScale(), [&](QPainter& painter) {
        painter.fillRect(square, Qt::white);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // A font needs a pixel size above zero, and a size below 1 truncates to 0.
        font.setPixelSize(std::max(1, int(size)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(square, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emoji);
    });
    if (result.isNull())
        return std::nullopt;
    return result;
}

std::optional<Platform::Image> tint(const Platform::Image& image, const QColor& with,
                                    const std::optional<QColor>& backgroundColor)
{
    // Drawn as a template: the copy's shape in the tint colour, whatever the image's own mode.
    const Platform::Image templateCopy = image.withRenderingMode(Platform::ImageRenderingMode::alwaysTemplate);
    const QSizeF size = templateCopy.size();
    const QImage shape = filledShape(templateCopy.image(), with);
    const Platform::Image result = detail::render(size, detail::screenScale(), [&](QPainter& painter) {
        const QRectF rect(QPointF(), size);
        // The background goes first so that the tinted shape lies on top and it shows through
        // where the shape is transparent.
        if (backgroundColor)
            painter.fillRect(rect, *backgroundColor);
        painter.drawImage(rect, shape);
    });
    if (result.isNull())
        return std::nullopt;
    return result;
}

std::optional<Platform::Image> tint(const Platform::Image& image, const std::optional<QColor>& with,
                                    const std::optional<QColor>& backgroundColor)
{
    // Without a tint the image is returned as it is, and the background colour is not used either.
    if (!with)
        return image;
    // The dereferenced colour selects the overload that takes a plain QColor, so this does not
    // call itself.
    return tint(image, *with, backgroundColor);
}

std::optional<QColor> averageColor(const Platform::Image& image)
{
    // This format puts the bytes in the order red, green, blue, alpha on every machine. Being
    // premultiplied, it lets transparent pixels add nothing to the sums: one opaque red and one
    // transparent pixel average to red 128 and alpha 128.
    const QImage pixels = image.image().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Widened before multiplying, since the product of two int sides can exceed an int.
    const qint64 count = qint64(pixels.width()) * pixels.height();
    if (count == 0)
        return std::nullopt;
    quint64 sums[4] = {0, 0, 0, 0};
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            for (int channel = 0; channel < 4; ++channel)
                sums[channel] += row[x * 4 + channel];
        }
    }
    const auto byte = [count](quint64 sum) { return int(std::lround(double(sum) / double(count))); };
    return QColor(byte(sums[0]), byte(sums[1]), byte(sums[2]), byte(sums[3]));
}

// Looks for the variant with the highest scale first: on a screen of scale 3, "logo" is tried as
// "logo@3x", "logo@2x" and "logo". A name that already holds an "@" is used unchanged. The first
// file found decides, so one that cannot be read ends the search with an empty result.
std::optional<Platform::Image> image(const QString& fileName, const QString& extension, const Platform::Bundle& bundle)
{
    const int screen = int(detail::screenScale());
    for (int n = std::max(screen, 1); n >= 1; --n) {
        const QString name = (fileName.contains(u'@') || n < 2) ? fileName : QStringLiteral("%1@%2x").arg(fileName).arg(n);
        const std::optional<QString> path = bundle.pathForResource(name, extension);
        if (!path)
            continue;
        QImageReader reader(*path);
        // No picture of a bundle is SVG, which Qt's reader would draw with every file the
        // document names: a file it takes for one is not read.
        if (Platform::isSVGFormat(reader.format()))
            return std::nullopt;
        // The size is asked for before decoding, so that a picture too large for memory is refused
        // before its pixels are allocated.
        const QSize declared = reader.size();
        if (!declared.isValid() || !imageFitsInMemory(QSizeF(declared), 1.0))
            return std::nullopt;
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return std::nullopt;
        return Platform::Image(decoded, fileScale(name));
    }
    return std::nullopt;
}

} // namespace Fundrel
