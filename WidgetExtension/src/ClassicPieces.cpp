/*
 * Builds the classic look in two layers on black: a cover that fades out towards the bottom, and
 * over it the title with the progress bar. Both layers read the widget family from the environment
 * while drawing and go through coverImage with it, so the title's placement is judged on the same
 * size of picture that is shown. The numbers that differ between widget sizes are passed down as
 * SizeValues. The blurred cover behind the modern look is also built here, from a family the
 * caller passes in.
 */
#include "ClassicPieces.h"

#include <Lumetta/CoverImage.h>

#include <Platform/Views/Environment.h>

namespace Lumetta::detail {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;
using Views::Font;

// The values are positional and follow the field order in the header: here blur 20, enlargement
// 1.2, a bar 3 high, the font, 10 lines for a portrait title, and a gradient starting 60% down.
SizeValues SizeValues::small() {
    return {20, 1.2, 3, Font::system(Font::TextStyle::caption).bold(), 10, {0.5, 0.6}};
}
SizeValues SizeValues::medium() {
    return {25, 1.3, 5, Font::system(14, Font::Weight::black), 15, {0.5, 0.7}};
}
SizeValues SizeValues::large() {
    return {25, 1.3, 5, Font::system(14, Font::Weight::black), 15, {0.5, 0.7}};
}

ContentMode contentModeFor(WidgetStyle style) {
    return style == WidgetStyle::classicFill ? ContentMode::aspectFill : ContentMode::aspectFit;
}

// A 200 by 300 cover gives true; a square one, such as the grey square coverImage falls back to,
// gives false.
bool usesPortraitTitle(const ComicWidgetInfo& comic, WidgetStyle style, WidgetFamily family) {
    // Answering before the cover is loaded spares classicFill a read and decode whose result could
    // not matter.
    if (style == WidgetStyle::classicFill) return false;
    const QSizeF size = coverImage(comic, family).size();
    return size.height() > size.width();
}

namespace {

// The colour is chosen inside the reader because the rendering mode is known only while drawing.
// The name and font are captured by value, so the closure does not depend on the caller's
// references.
View titleText(const ComicWidgetInfo& comic, const SizeValues& values) {
    return Views::EnvironmentReader([name = comic.comicName, font = values.titleFont](const Views::EnvironmentValues& env) {
        const bool fullColor = env.widgetRenderingMode == Views::WidgetRenderingMode::fullColor;
        return Views::Text(name)
            .foregroundStyle(fullColor ? Views::ShapeStyle::color(Qt::white) : Views::ShapeStyle::primary())
            .font(font)
            .opacity(0.9);
    });
}

// A Group has no layout of its own, so the spacer and the title become direct children of the
// column in ClassicInfoOverlay. There the spacer takes the free height and pushes the title down
// to the bar.
View ClassicStandardLayout(const ComicWidgetInfo& comic, const SizeValues& values) {
    return Views::Group({Views::Spacer(0), titleText(comic, values).lineLimit(2).tag(QStringLiteral("classic.title"))});
}

// The title's column is 0.34 of the overlay's width, about 54 points of 158. Long names first
// wrap, up to portraitLineLimit lines, and may shrink to 80% of the font size.
View ClassicAspectFitPortraitLayout(const ComicWidgetInfo& comic, const Views::GeometryProxy& proxy, const SizeValues& values) {
    const View title = titleText(comic, values)
                           .minimumScaleFactor(0.8)
                           .lineLimit(values.portraitLineLimit)
                           .multilineTextAlignment(Views::TextAlignment::trailing)
                           .frame(Views::Alignment::center(), 0.34 * proxy.size.width(), std::nullopt)
                           .tag(QStringLiteral("classic.portraitTitle"));
    // The two spacers push the title into the bottom right corner. The infinite height makes the
    // row claim everything above the bar; without it the row could settle for less.
    return Views::HStack({Views::Spacer(), Views::VStack({Views::Spacer(), title})})
        .frame(Views::Alignment::center(), std::nullopt, Views::infinity);
}

} // namespace

View ClassicCoverView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues&) {
    return Views::EnvironmentReader([comic, style](const Views::EnvironmentValues& env) {
        const Platform::Image cover = coverImage(comic, Platform::Widget::widgetFamily(env));
        const View picture = WidgetContentModeModifier(Views::Image(cover).resizable().widgetAccentedFullColor(), contentModeFor(style));
        // Only the opacity of these colours counts, since the gradient is used as a mask. The
        // cover is whole down to 65% of the height, about half visible at 82.5% and gone at the
        // bottom, where the black background shows through behind the title.
        const View fade = Views::LinearGradient({{Qt::black, 0}, {Qt::black, 0.65}, {Qt::transparent, 1}},
                                                Views::UnitPoint::top(), Views::UnitPoint::bottom());
        // The geometry reader fills the offered space, so the mask is measured on the whole widget
        // and not on a fitted picture. A redacted cover is hidden rather than removed, which keeps
        // its place in the layout.
        return Views::GeometryReader([picture](const Views::GeometryProxy&) {
                   return RedactingView(picture, [](const View& v) { return v.hidden(); });
               })
            .mask(fade)
            .tag(QStringLiteral("classic.cover"));
    });
}

View ClassicInfoOverlay(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values) {
    return Views::EnvironmentReader([comic, style, values](const Views::EnvironmentValues& env) {
        const bool portrait = usesPortraitTitle(comic, style, Platform::Widget::widgetFamily(env));
        return Views::GeometryReader([comic, values, portrait](const Views::GeometryProxy& proxy) {
            // The top edge gets no padding because the content is pushed to the bottom. The frame
            // comes after the padding, so the insets lie inside the widget's size instead of
            // adding to it.
            return Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = std::nullopt}, {
                       portrait ? ClassicAspectFitPortraitLayout(comic, proxy, values) : ClassicStandardLayout(comic, values),
                       SimpleProgressBar(comic.progress).frame(std::nullopt, values.barHeight).tag(QStringLiteral("classic.bar")),
                   })
                .padding(Views::Edge::leading | Views::Edge::trailing | Views::Edge::bottom)
                .frame(proxy.size.width(), proxy.size.height());
        });
    });
}

View ModernWidgetBackgroundView(const ComicWidgetInfo& comic, WidgetBackground background, WidgetFamily family, const SizeValues& values) {
    // The solid case returns before any cover is loaded, yet carries the same tag as the picture.
    if (background == WidgetBackground::solid) return Views::Color(Qt::transparent).tag(QStringLiteral("modern.background"));
    const Platform::Image cover = coverImage(comic, family);
    const QSizeF size = cover.size();
    const double ratio = size.height() > 0 ? size.width() / size.height() : 1.0;
    // Blurring makes the picture's edges translucent, so it is enlarged afterwards, by 1.2 or 1.3,
    // to move them outwards. The scaling applies to the blurred result.
    return Views::Image(cover).resizable().widgetAccentedFullColor()
        .aspectRatio(ratio, Views::ContentMode::fill)
        .blur(values.backgroundBlur)
        .scaleEffect(values.backgroundScale)
        .tag(QStringLiteral("modern.background"));
}

View ClassicWidgetView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values) {
    // Later children are drawn on top, so the overlay must follow the cover.
    const View stack = Views::ZStack({ClassicCoverView(comic, style, values), ClassicInfoOverlay(comic, style, values)})
                           .containerBackground(Views::Color(Qt::black));
    return withRedactedLogo(stack);
}

const ComicWidgetInfo* shownComic(const ReadingNowEntry::Configuration& configuration) { return configuration.firstComic(); }

// The reason set here reaches the views inside through the environment, so each RedactingView
// among them takes its redacted branch.
View placeholder(const View& view) { return view.redacted(unsigned(Views::RedactionReason::placeholder)); }

} // namespace Lumetta::detail
