/*
 * Builds a comic cover out of layered views. body() takes the picture, from memory or through an
 * asynchronous load, lays border and gloss over it, cuts the whole to a rounded shape and puts the
 * page sheets behind. One corner shape serves the placeholder, the border, the mask and the
 * sheets, so their corners agree.
 */
#include <KaviroUI/ComicCoverView.h>

#include <Platform/Views/AsyncImage.h>

namespace KaviroUI {

using namespace Platform::Views;

namespace {

// A picture 200 points wide is drawn 202 wide; the mask in body() cuts off the overhang, so no gap
// shows at the edge.
constexpr double enlargement = 1.01;
constexpr double placeholderRatio = 0.65;

Shape coverShape(double cornerRadius)
{
    return Shape::roundedRectangle(cornerRadius, RoundedCornerStyle::continuous);
}

// Multiplies the alpha the colour already has: an opaque colour at 0.3 gets 0.3, a half
// transparent one 0.15.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

View fittedPicture(const Platform::Image& image, std::optional<double> ratio)
{
    return Platform::Views::Image(image)
        .interpolation(ImageInterpolation::high)
        .resizable()
        .aspectRatio(ratio, ContentMode::fit)
        .scaleEffect(enlargement);
}

View picture(const ComicCoverView& cover)
{
    if (cover.imageSource.kind() == ImageSource::Kind::image) {
        const Platform::Image image = cover.imageSource.imageValue();
        const QSizeF size = image.size();
        // A null image has height 0, so the ratio is left out instead of dividing by zero. A
        // picture of 100 by 150 gives 0.667.
        const std::optional<double> ratio =
            size.height() > 0 ? std::optional<double>(size.width() / size.height()) : std::nullopt;
        return fittedPicture(image, ratio);
    }
    // Copied for the lambda, which can run after the referenced cover is gone.
    const double radius = cover.cornerRadius;
    return AsyncImage(cover.imageSource.urlValue(), [radius](const AsyncImagePhase& phase) {
        if (phase.kind == AsyncImagePhase::Kind::success)
            return fittedPicture(phase.image, std::nullopt);
        // Loading, failed, or anything else: the grey placeholder, not enlarged.
        return ShapeView(coverShape(radius), ShapeStyle::color(frameworkGray()))
            .aspectRatio(placeholderRatio, ContentMode::fit)
            .tag(QStringLiteral("coverPlaceholder"));
    });
}

View pageSheets(const ComicCoverView& cover)
{
    ViewList sheets;
    // Goes from the rearmost sheet to the front one. With two sheets and a gap of 6, sheet 0 is
    // moved 12 points and is 0.9 as tall, sheet 1 is moved 6 and is 0.95 as tall. A count of zero
    // or less never enters the loop.
    for (int i = 0; i < cover.pageCount; ++i) {
        const Shape shape = coverShape(cover.cornerRadius);
        sheets.push_back(ShapeView(shape, ShapeStyle::color(Qt::white))
                             .shadow(withOpacity(Qt::black, 0.06), 6)
                             .overlay(StrokedShape(shape, ShapeStyle::color(withOpacity(Qt::black, 0.1)), 1))
                             .offset(double(cover.pageCount - i) * cover.pageGap, 0)
                             .scaleEffect(1, 0.9 + 0.05 * i, UnitPoint::trailing())
                             .tag(QStringLiteral("sheet%1").arg(i)));
    }
    return ZStack(std::move(sheets));
}

} // namespace

QPainterPath glossTrianglePath(const QRectF& rect)
{
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(0.99 * rect.right(), rect.top());
    path.lineTo(rect.left(), rect.top() + 0.7 * rect.height());
    path.closeSubpath();
    return path;
}

Shape GlossTriangle()
{
    // Hands over the function itself, so the path is worked out for whatever rectangle the shape
    // is given.
    return Shape::custom(&glossTrianglePath);
}

QColor frameworkGray()
{
    return QColor::fromRgbF(0.557f, 0.557f, 0.576f);
}

ComicCoverView ComicCoverView::cover(Platform::Image cover, double cornerRadius, double pageGap, int pageCount)
{
    // The values are matched to the fields by position, so reordering the fields of the struct
    // would break this and url().
    return {ImageSource::image(std::move(cover)), cornerRadius, pageGap, pageCount};
}

ComicCoverView ComicCoverView::url(QUrl url, double cornerRadius, double pageGap, int pageCount)
{
    return {ImageSource::url(std::move(url)), cornerRadius, pageGap, pageCount};
}

View ComicCoverView::body() const
{
    const Shape shape = coverShape(cornerRadius);
    // The white fades from 0.4 at the top right corner to 0.1 at the centre. Screen blending can
    // only lighten what lies below.
    const View gloss = ShapeView(GlossTriangle(),
                                 ShapeStyle::linearGradient({{withOpacity(Qt::white, 0.4), 0}, {withOpacity(Qt::white, 0.1), 1}},
                                                            UnitPoint{1, 0}, UnitPoint::center()))
                           .blendMode(BlendMode::screen);
    // The border is drawn inside the frame, so that all of it survives the cut to shape.
    const View border = StrokeBorder(shape, ShapeStyle::color(withOpacity(frameworkGray(), 0.3)), 1);
    // The order matters: border and gloss come before the mask so that they are cut to the rounded
    // corners too, while the sheets come after it, since the mask would remove the parts that
    // stick out on the right.
    return picture(*this)
        .overlay(border)
        .overlay(gloss)
        .mask(ShapeView(shape, ShapeStyle::color(Qt::black)))
        .background(pageSheets(*this))
        .tag(QStringLiteral("cover"));
}

} // namespace KaviroUI
