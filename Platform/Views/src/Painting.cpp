/*
 * Supplies the painting side with bitmaps, brushes and pixel effects. The functions keep no state
 * between calls; what ties them together is the premultiplied ARGB32 format, which layers start in
 * and the saturation and blur steps convert to. Styles are resolved to brushes only here, once the
 * environment and the target rectangle are known. A blur picks between a direct filter run and a
 * detour through a smaller image, depending on its radius.
 */
#include "Painting.h"

#include <Platform/CIFilter.h>

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Platform::Views::detail {

QImage makeLayer(QSize size) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    // 2835 dots per metre is 72 dpi: 2835 × 0.0254 ≈ 72.
    layer.setDotsPerMeterX(2835);
    layer.setDotsPerMeterY(2835);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is drawn over
    // it.
    layer.fill(Qt::transparent);
    return layer;
}

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.6 at opacity 0.5 gives 0.3.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return color;
}

QColor materialColor(Material material, ColorScheme scheme) {
    // Materials stand as translucent fills: lighter and thinner to denser.
    static constexpr double alphas[] = {0.35, 0.5, 0.65, 0.8, 0.9};
    QColor base = scheme == ColorScheme::dark ? QColor(28, 28, 30) : QColor(246, 246, 248);
    // The enumerator's value is the index, so `alphas` must keep the order and length of
    // `Material`.
    base.setAlphaF(alphas[static_cast<int>(material)]);
    return base;
}

} // namespace

// `rect` matters only to gradients, and `env` only to hierarchical and material styles. The
// style's opacity is folded into the colours, so the painter needs no opacity of its own for it.
QBrush brushFor(const ShapeStyle& style, const EnvironmentValues& env, const QRectF& rect) {
    const double opacity = style.opacityFactor();
    switch (style.kind()) {
    case ShapeStyle::Kind::color:
        return withOpacity(style.colorValue(), opacity);
    case ShapeStyle::Kind::hierarchical:
        return withOpacity(env.hierarchicalColor(style.level()), opacity);
    case ShapeStyle::Kind::material:
        return withOpacity(materialColor(style.materialValue(), env.colorScheme), opacity);
    case ShapeStyle::Kind::linearGradient: {
        // The unit points become coordinates inside `rect`, so the brush fits only what is painted
        // in that rectangle.
        QLinearGradient gradient(style.start().in(rect), style.end().in(rect));
        for (const GradientStop& stop : style.stops()) {
            // QGradient ignores positions outside 0 to 1; clamping keeps such a stop at the nearer
            // end.
            gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), withOpacity(stop.color, opacity));
        }
        return QBrush(gradient);
    }
    }
    return {};
}

// Changes the image in place, including its format if that was a different one.
void adjustSaturation(QImage& image, double amount) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            // A fully transparent premultiplied pixel has no colour to mix.
            if (a == 0) continue;
            const double grey = 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p);
            // Grey and channels are all scaled by the same alpha, so they can be mixed without
            // dividing it out. The upper limit is the alpha, not 255, because a premultiplied
            // channel may not exceed it. For (100, 50, 0) with alpha 100, grey is 57.02; amount 2
            // gives 143, 43 and -57, stored as 100, 43 and 0.
            auto mix = [&](int c) { return std::clamp(static_cast<int>(std::lround(grey + (c - grey) * amount)), 0, a); };
            line[x] = qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), a);
        }
    }
}

namespace {

// Wider blurs are drawn at a lower resolution and scaled back: a Gaussian this wide leaves no
// detail the reduction could lose, and the cost falls with the cube of the reduction.
constexpr double kFullResolutionRadius = 3;

// Declared ahead because `blurred` calls it before its definition further down.
QImage blurredAtFullResolution(const QImage& image, double radius);

} // namespace

// The radius is in pixels of `image`. For radius 12 on 400 × 200 the factor is 4: the image
// shrinks to 100 × 50, is blurred with radius 3, and is scaled back to 400 × 200.
QImage blurred(const QImage& image, double radius) {
    if (radius <= kFullResolutionRadius || image.isNull()) return blurredAtFullResolution(image, radius);
    const double factor = radius / kFullResolutionRadius;
    // At least one pixel per side remains, since scaling to an empty size would give a null image.
    const QSize reducedSize(std::max(1, int(std::lround(image.width() / factor))), std::max(1, int(std::lround(image.height() / factor))));
    const QImage reduced = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Taken from the rounded width rather than from `factor`, so it matches the reduction that
    // really happened. A width of 10 with radius 12 shrinks to 3, not 2.5, and the radius becomes
    // 3.6 instead of 3.
    const double reducedRadius = radius * reducedSize.width() / image.width();
    QImage result = blurredAtFullResolution(reduced, reducedRadius)
                        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Restores the source's resolution explicitly, so the result does not depend on what the
    // scaling steps do with it.
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

namespace {

// Whenever the filter or one of its results is unavailable, the input comes back unblurred and in
// its own format. Only a successful run converts to premultiplied ARGB32.
QImage blurredAtFullResolution(const QImage& image, double radius) {
    if (radius <= 0) return image;
    auto filter = Platform::CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    if (!filter) return image;
    filter->setValue(QVariant::fromValue(Platform::CIImage(image)), Platform::kCIInputImageKey);
    filter->setValue(radius, Platform::kCIInputRadiusKey);
    const auto output = filter->outputImage();
    if (!output) return image;
    // The blur's extent grows beyond the image; the layer keeps its own rectangle.
    const auto cropped = Platform::CIContext().createCGImage(*output, QRectF(QPointF(0, 0), QSizeF(image.size())));
    if (!cropped) return image;
    QImage result = cropped->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

} // namespace

// Names are matched by prefix, so a longer name such as "book.closed" gets the same outline as
// "book".
void drawSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QBrush& brush) {
    // A few symbols drawn as simple outlines; any other name is a rounded square.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The margin leaves room for the stroke, which is centred on the outline. In a square of 100,
    // `r` is 84 wide and the pen about 7.6, so 3.8 reach outward into a margin of 8.
    const QRectF r = rect.adjusted(rect.width() * 0.08, rect.height() * 0.08, -rect.width() * 0.08, -rect.height() * 0.08);
    // The pen is made from the brush, so a gradient style colours the strokes too. The lower limit
    // of 1 keeps small symbols visible.
    QPen pen(brush, std::max(1.0, r.width() * 0.09));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name.startsWith(QStringLiteral("exclamationmark.triangle"))) {
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top());
        triangle.lineTo(r.right(), r.bottom());
        triangle.lineTo(r.left(), r.bottom());
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.35), QPointF(r.center().x(), r.top() + r.height() * 0.68));
        // A single point shows as a round dot of the pen's width because of the round cap set
        // above.
        painter.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.84));
    } else if (name.startsWith(QStringLiteral("book"))) {
        const double mid = r.center().x();
        QPainterPath book;
        book.moveTo(mid, r.top() + r.height() * 0.15);
        book.cubicTo(mid - r.width() * 0.2, r.top(), r.left(), r.top() + r.height() * 0.05, r.left(), r.top() + r.height() * 0.1);
        book.lineTo(r.left(), r.bottom() - r.height() * 0.05);
        book.cubicTo(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.12, mid - r.width() * 0.1, r.bottom() - r.height() * 0.1, mid, r.bottom());
        book.cubicTo(mid + r.width() * 0.1, r.bottom() - r.height() * 0.1, r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.12, r.right(), r.bottom() - r.height() * 0.05);
        book.lineTo(r.right(), r.top() + r.height() * 0.1);
        book.cubicTo(r.right(), r.top() + r.height() * 0.05, mid + r.width() * 0.2, r.top(), mid, r.top() + r.height() * 0.15);
        // The outline went down the left page and up the right one, ending at the top of the fold,
        // so this last line draws the spine.
        book.lineTo(mid, r.bottom());
        painter.drawPath(book);
    } else {
        painter.drawRoundedRect(r, r.width() * 0.2, r.height() * 0.2);
    }
    painter.restore();
}

} // namespace Platform::Views::detail
