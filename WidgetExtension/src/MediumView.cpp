/*
 * Draws the medium widget. ReadingNowWidgetMedium::body shows a notice before system version 18,
 * then picks the modern view for the comicBook style and the classic view for the others; when
 * there is no comic, a sample is drawn in the classic view. The modern view shows either one cover
 * with its details or up to three linked cards. Both views wait for the environment before they
 * fetch the cover, since coverImage is asked for a picture by family.
 */
#include "ClassicPieces.h"
#include "Strings.h"

#include <Lumetta/ComicCoverView.h>
#include <Lumetta/CoverImage.h>
#include <Lumetta/FamilyViews.h>
#include <Lumetta/ModernCard.h>

#include <Platform/Views/Environment.h>
#include <WidgetShared/WidgetDeepLink.h>

#include <cmath>

namespace Lumetta {

namespace Views = Platform::Views;
using namespace detail;
using Platform::Widget::WidgetFamily;
using Views::Font;

namespace {

View notice() {
    return Views::Text(localized(QStringLiteral("Medium widget requires iOS 18+")))
        .font(Font::system(Font::TextStyle::caption))
        .foregroundStyle(Views::ShapeStyle::secondary())
        // It stands on black: the secondary colour of the dark scheme keeps it legible.
        .environment([](Views::EnvironmentValues& env) { env.colorScheme = Views::ColorScheme::dark; })
        .frame(Views::Alignment::center(), Views::infinity, Views::infinity)
        .background(Views::Color(Qt::black).ignoresSafeArea())
        .tag(QStringLiteral("medium.notice"));
}

// The localizable percentage: the format "%lld%%" with the whole percentage.
QString localizedPercent(double progress) {
    // When progressPercent gives no value there is no number to put into the format, so
    // percentLabel supplies the whole text.
    const auto percent = progressPercent(progress);
    if (!percent) return percentLabel(progress);
    QString format = localized(QStringLiteral("%lld%%"));
    // QString::arg only knows markers such as %1, so the format is filled in by hand: with 42
    // percent, "%lld%%" becomes "42%%" here and "42%" in the last replacement.
    format.replace(QStringLiteral("%lld"), QString::number(*percent));
    return format.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// One picture serves both as the cover and as the image AdaptiveText is given for the text. With
// title and progress both off the column is empty but still takes the remaining width, so the
// cover stays at the leading side.
View singleComic(const ComicWidgetInfo& comic, bool showTitle, bool showProgress, WidgetBackground background, WidgetFamily family) {
    const Platform::Image picture = coverImage(comic, family);
    Views::ViewList column;
    if (showTitle) {
        column.push_back(AdaptiveText(comic.comicName, Font::system(16, Font::Weight::semibold), Font::Weight::regular, 3, picture, background)
                             .tag(QStringLiteral("modern.title")));
    }
    if (showProgress) {
        const Font caption = Font::system(Font::TextStyle::caption);
        column.push_back(Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 4}, {
            Views::ProgressView(drawnFraction(comic.progress), 1.0)
                .background(Views::ShapeView(Views::Shape::roundedRectangle(5, Views::RoundedCornerStyle::continuous),
                                             Views::ShapeStyle::material(Views::Material::ultraThin)))
                .tag(QStringLiteral("modern.progress")),
            Views::HStack({
                AdaptiveText(QStringLiteral("Progress"), caption, Font::Weight::regular, 1, picture, background).layoutPriority(1),
                Views::Spacer(),
                AdaptiveText(percentLabel(comic.progress), caption, Font::Weight::regular, 1, picture, background).layoutPriority(1).tag(QStringLiteral("card.percent")),
            }),
        }));
    }
    // -3 * M_PI / 180 is a tilt of -3 degrees in radians. The ratio of 0.75 is width to height, so
    // a height of 120 goes with a width of 90.
    return Views::HStack({.spacing = 16}, {
               ComicCoverView{picture, 8, 4, 2}.body()
                   .rotationEffect(-3 * M_PI / 180)
                   .shadow(QColor(0, 0, 0, 26), 8, 0, 4)
                   .frame(std::nullopt, std::nullopt, 120, std::nullopt, std::nullopt, std::nullopt)
                   .aspectRatio(0.75, Views::ContentMode::fit)
                   .tag(QStringLiteral("medium.cover")),
               Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 12}, column)
                   .frame(Views::Alignment::leading(), Views::infinity, std::nullopt),
           })
        .padding(Views::Edge::horizontal, 16)
        .padding(Views::Edge::vertical, 12);
}

// Shows the first three comics at most: of the four a timeline entry from ConfigurableProvider can
// hold, the fourth is left out. The picture comes from first, the comic behind the background, and
// is shared by all cards.
View severalComics(const ComicWidgetInfo& first, const std::vector<ComicWidgetInfo>& comics, bool showTitle, bool showProgress,
                   WidgetBackground background, WidgetFamily family) {
    const Platform::Image picture = coverImage(first, family);
    Views::ViewList cards;
    // The explicit size_t lets std::min compare size() with the int literal 3, which type
    // deduction would reject as two different types.
    for (size_t i = 0; i < std::min<size_t>(comics.size(), 3); ++i) {
        const ModernComicCard card{comics[i], showTitle, showProgress, background, family, ComicCardLayoutStyle::vertical, picture};
        cards.push_back(Views::Link(WidgetShared::WidgetDeepLink::url(comics[i].identifier, static_cast<qint64>(i)),
                                    card.body().tag(QStringLiteral("card%1").arg(i))));
    }
    return Views::HStack({.alignment = Views::VerticalAlignment::bottom, .spacing = 8}, cards)
        .padding(Views::Edge::horizontal, 12)
        .padding(Views::Edge::vertical, 8);
}

View ModernMediumWidgetView(const ComicWidgetInfo& comic, const std::vector<ComicWidgetInfo>& comics, bool showTitle, bool showProgress,
                            bool showMultiple, WidgetBackground background) {
    // Captures copies of the comics, since the references passed in may no longer be valid when
    // the reader runs the lambda.
    return Views::EnvironmentReader([=](const Views::EnvironmentValues& env) {
        const WidgetFamily family = Platform::Widget::widgetFamily(env);
        const View layout = showMultiple && comics.size() >= 2 ? severalComics(comic, comics, showTitle, showProgress, background, family)
                                                               : singleComic(comic, showTitle, showProgress, background, family);
        return withRedactedLogo(layout.containerBackground(ModernWidgetBackgroundView(comic, background, family, SizeValues::medium())));
    });
}

View ClassicMediumWidgetView(const ComicWidgetInfo& comic, WidgetStyle style) {
    return Views::EnvironmentReader([=](const Views::EnvironmentValues& env) {
        // The background is black, so in full colour the text is set to white. In other modes it
        // uses the primary and secondary styles, which leave the actual colour to the system.
        const bool fullColor = env.widgetRenderingMode == Views::WidgetRenderingMode::fullColor;
        const Platform::Image picture = coverImage(comic, Platform::Widget::widgetFamily(env));
        const View image = WidgetContentModeModifier(Views::Image(picture).resizable().widgetAccentedFullColor(), contentModeFor(style));
        // The GeometryReader takes the size it is offered rather than the image's own, so the
        // frame and the 0.75 ratio decide the cover's shape; clipped then cuts off whatever the
        // chosen content mode lets spill over. RedactingView is handed a function that hides the
        // image, which keeps the cover's place in the layout.
        const View cover = Views::GeometryReader([image](const Views::GeometryProxy&) {
                               return RedactingView(image, [](const View& v) { return v.hidden(); });
                           })
                               .frame(Views::Alignment::center(), Views::infinity, std::nullopt)
                               .aspectRatio(0.75, Views::ContentMode::fit)
                               .clipped()
                               .tag(QStringLiteral("classic.cover"));
        const Font caption2 = Font::system(Font::TextStyle::caption2);
        const View title = Views::Text(comic.comicName)
                               .foregroundStyle(fullColor ? Views::ShapeStyle::color(Qt::white) : Views::ShapeStyle::primary())
                               .font(Font::system(14, Font::Weight::bold))
                               .lineLimit(4)
                               .opacity(0.9)
                               .tag(QStringLiteral("classic.title"));
        // Out of 255, an alpha of 179 is about 70 percent and 230 about 90 percent, so in full
        // colour the label is fainter than the number beside it.
        const View progress = Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 4}, {
            SimpleProgressBar(comic.progress).frame(std::nullopt, 4.0).tag(QStringLiteral("classic.bar")),
            Views::HStack({
                Views::Text(localized(QStringLiteral("Reading Progress"))).font(caption2)
                    .foregroundStyle(fullColor ? Views::ShapeStyle::color(QColor(255, 255, 255, 179)) : Views::ShapeStyle::secondary())
                    .layoutPriority(1),
                Views::Spacer(),
                Views::Text(localizedPercent(comic.progress)).font(caption2)
                    .foregroundStyle(fullColor ? Views::ShapeStyle::color(QColor(255, 255, 255, 230)) : Views::ShapeStyle::primary())
                    .layoutPriority(1)
                    .tag(QStringLiteral("classic.percent")),
            }),
        });
        const View info = Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 12}, {title, progress})
                              .padding(Views::Edge::horizontal, 16)
                              .padding(Views::Edge::vertical, 12)
                              .frame(Views::Alignment::leading(), Views::infinity, std::nullopt);
        const View stack = Views::HStack({.spacing = 0}, {cover, info}).frame(Views::Alignment::center(), Views::infinity, Views::infinity);
        const View backed = Platform::Widget::systemVersionAtLeast(17) ? stack.containerBackground(Views::Color(Qt::black))
                                                                       : stack.background(Views::Color(Qt::black));
        return withRedactedLogo(backed);
    });
}

} // namespace

View ReadingNowWidgetMedium::body() const {
    const ComicWidgetInfo* comic = shownComic(configuration);
    // The version check comes before the test for a comic, so an older system gets the notice even
    // when there is nothing to show.
    if (!Platform::Widget::systemVersionAtLeast(18)) return notice();
    if (!comic) return placeholder(ClassicMediumWidgetView(sample1Comic(), style).tag(QStringLiteral("ClassicMediumWidgetView")));
    if (style == WidgetStyle::comicBook) {
        // A filled list is passed on only for the multiple kind. Otherwise it is empty, and
        // ModernMediumWidgetView falls back to the single cover whatever showMultiple says.
        const std::vector<ComicWidgetInfo> list =
            configuration.kind == ReadingNowEntry::Configuration::Kind::multiple ? configuration.comics : std::vector<ComicWidgetInfo>{};
        return ModernMediumWidgetView(*comic, list, showTitle, showProgress, showMultiple, background).tag(QStringLiteral("ModernMediumWidgetView"));
    }
    return ClassicMediumWidgetView(*comic, style).tag(QStringLiteral("ClassicMediumWidgetView"));
}

} // namespace Lumetta
