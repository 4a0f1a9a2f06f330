/*
 * Composes two pictures out of smaller views. The avatar uses its source twice, once blurred as a
 * glowing border and once sharp on top, over a grey base. The series stack measures the width it
 * is given and from that sizes, turns and places up to three comic covers, which are built by
 * ComicCoverView.
 */
#include <KaviroUI/PublisherAvatarView.h>

#include <KaviroUI/ComicCoverView.h>

#include <Fundrel/Colors.h>

#include <Platform/Views/AsyncImage.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KaviroUI {

using namespace Platform::Views;

namespace {

Shape rounded(double radius)
{
    return Shape::roundedRectangle(radius, RoundedCornerStyle::continuous);
}

// Filling can overflow on one side: a picture of 200 by 100 in an area of 60 by 60 is scaled to
// 120 by 60, and the clip removes the rest.
View filledPicture(const Platform::Image& image)
{
    return Platform::Views::Image(image)
        .resizable()
        .scaledToFill()
        .frame(0, std::nullopt, infinity, 0, std::nullopt, infinity)
        .clipped();
}

// The avatar's picture, filling whatever area it is offered.
View avatarPicture(const ImageSource& source)
{
    if (source.kind() == ImageSource::Kind::image)
        return filledPicture(source.imageValue());
    // Loading and failure look the same: a grey at 0.3 opacity that lets the layers below show
    // through.
    return AsyncImage(source.urlValue(), [](const AsyncImagePhase& phase) {
        if (phase.kind == AsyncImagePhase::Kind::success)
            return filledPicture(phase.image);
        QColor placeholder = frameworkGray();
        placeholder.setAlphaF(0.3f);
        return Platform::Views::Color(placeholder);
    });
}

QColor baseGray()
{
    // The fallback spells out the same colour, so the result does not depend on the parser.
    const std::optional<Fundrel::RGBAColor> color = Fundrel::colorFromHex(QStringLiteral("E4E6E9"));
    return color ? color->toQColor() : QColor(0xe4, 0xe6, 0xe9);
}

} // namespace

double PublisherAvatarView::innerCornerRadius() const
{
    // A corner of 24 with a border of 10 gives 14; with a border of 30 it would be -6 and becomes
    // 0.
    return std::max(0.0, cornerRadius - borderWidth);
}

View PublisherAvatarView::body() const
{
    // Enlarged before blurring, so that much of the blur's soft rim lies outside the square and is
    // cut off: at 120 points the glow is 156 wide, 18 over on each side.
    const View glow = avatarPicture(imageSource).scaleEffect(1.3).blur(20).saturation(1.8).opacity(0.7);
    // The white goes in before the clip so that it gets the same round corners; it keeps the glow
    // from showing through transparent parts. The padding comes last and leaves the border free,
    // outside the tagged frame.
    const View sharp = avatarPicture(imageSource)
                           .background(Platform::Views::Color(Qt::white))
                           .clipShape(rounded(innerCornerRadius()))
                           .tag(QStringLiteral("avatarPicture"))
                           .padding(borderWidth);
    // The glow is clipped to the outer corner radius before the sharp picture is laid on top with
    // its own smaller one.
    return Platform::Views::Color(baseGray())
        .overlay(glow)
        .clipShape(rounded(cornerRadius))
        .overlay(sharp)
        .aspectRatio(1, ContentMode::fit)
        .tag(QStringLiteral("avatar"));
}

SeriesStackView SeriesStackView::covers(const std::vector<Platform::Image>& covers, double cornerRadius)
{
    SeriesStackView stack{{}, cornerRadius};
    for (const Platform::Image& cover : covers)
        stack.imageSources.push_back(ImageSource::image(cover));
    return stack;
}

SeriesStackView SeriesStackView::urls(const std::vector<QUrl>& urls, double cornerRadius)
{
    SeriesStackView stack{{}, cornerRadius};
    for (const QUrl& url : urls)
        stack.imageSources.push_back(ImageSource::url(url));
    return stack;
}

View SeriesStackView::body() const
{
    // Copies for the lambda, so that it does not depend on this view value still existing when the
    // size is known.
    const std::vector<ImageSource> sources = imageSources;
    const double largestRadius = cornerRadius;
    return GeometryReader([sources, largestRadius](const GeometryProxy& proxy) {
        const double w = proxy.size.width();
        struct Placement { double degrees, x, y; };
        // Angle in degrees, then moves as fractions of the width. At 200 points the second cover
        // goes 6 right, the third 12 left and 4 down.
        constexpr Placement placements[] = {{0, 0, 0}, {5, 0.03, 0}, {-5, -0.06, 0.02}};
        ViewList covers;
        // The limit of 3 matches the placement table indexed below. No sources give an empty
        // stack.
        const int shown = int(std::min<std::size_t>(3, sources.size()));
        // The first source is drawn last, in front.
        for (int offset = shown - 1; offset >= 0; --offset) {
            const Placement& placement = placements[offset];
            // At a width of 300 the corner is 18 points unless the given radius is smaller, and
            // each cover has two sheets 4.5 points apart.
            const View cover = ComicCoverView{sources[std::size_t(offset)], std::min(0.06 * w, largestRadius), 0.015 * w, 2};
            // Turning about the bottom centre before moving keeps the feet together while the tops
            // fan out.
            covers.push_back(cover.rotationEffect(placement.degrees * std::numbers::pi / 180, UnitPoint::bottom())
                                 .offset(placement.x * w, placement.y * w)
                                 .tag(QStringLiteral("stack%1").arg(offset)));
        }
        return ZStack(Alignment::bottom(), std::move(covers))
            .frame(0, std::nullopt, infinity, 0, std::nullopt, infinity);
    });
}

} // namespace KaviroUI
