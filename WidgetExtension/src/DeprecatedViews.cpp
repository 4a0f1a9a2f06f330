// The looks below version 18: the classic arrangement without the fading mask, a dark
// gradient behind the title, and colours that do not follow the rendering mode.
#include "ClassicPieces.h"

#include <Lumetta/CoverImage.h>

#include <Platform/Views/Environment.h>

namespace Lumetta::detail {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;

namespace {

// The title can stay white because the gradient behind it runs to black.
View deprecatedTitle(const ComicWidgetInfo& comic, const SizeValues& values) {
    return Views::Text(comic.comicName).foregroundColor(Qt::white).font(values.titleFont).opacity(0.9);
}

// The family comes from the environment, so the cover is loaded while drawing and not when the
// view is put together.
View DeprecatedClassicCoverView(const ComicWidgetInfo& comic, WidgetStyle style) {
    return Views::EnvironmentReader([comic, style](const Views::EnvironmentValues& env) {
        const View picture = WidgetContentModeModifier(Views::Image(coverImage(comic, Platform::Widget::widgetFamily(env))).resizable(),
                                                       contentModeFor(style));
        return Views::GeometryReader([picture](const Views::GeometryProxy& proxy) {
                   // The black layer fills what a fitted cover leaves free, and is all that
                   // remains when redaction hides the picture. The frame holds the stack to the
                   // offered size.
                   return Views::ZStack({Views::Color(Qt::black), RedactingView(picture, [](const View& v) { return v.hidden(); })})
                       .frame(proxy.size.width(), proxy.size.height());
               })
            .tag(QStringLiteral("classic.cover"));
    });
}

View DeprecatedClassicInfoOverlay(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values) {
    return Views::EnvironmentReader([comic, style, values](const Views::EnvironmentValues& env) {
        // This goes through coverImage again, apart from the cover view's own call, unless the
        // style is classicFill.
        const bool portrait = usesPortraitTitle(comic, style, Platform::Widget::widgetFamily(env));
        return Views::GeometryReader([comic, values, portrait](const Views::GeometryProxy& proxy) {
            View layout;
            if (portrait) {
                // The column takes 0.34 of the width, about 58 points of 170. The name wraps up to
                // the line limit and may shrink to 80%.
                const View title = deprecatedTitle(comic, values)
                                       .minimumScaleFactor(0.8)
                                       .lineLimit(values.portraitLineLimit)
                                       .multilineTextAlignment(Views::TextAlignment::trailing)
                                       .frame(Views::Alignment::center(), 0.34 * proxy.size.width(), std::nullopt)
                                       .tag(QStringLiteral("classic.portraitTitle"));
                // The spacers send the title to the bottom right, and the infinite height lets the
                // row take all that the bar leaves.
                layout = Views::HStack({Views::Spacer(), Views::VStack({Views::Spacer(), title})})
                             .frame(Views::Alignment::center(), std::nullopt, Views::infinity);
            } else {
                // The Group passes its children straight to the column below, where the spacer
                // pushes the title down to the bar.
                layout = Views::Group({Views::Spacer(0), deprecatedTitle(comic, values).lineLimit(2).tag(QStringLiteral("classic.title"))});
            }
            // The gradient is attached after the frame, so its points are fractions of the whole
            // overlay and not of the text. In the small size it is clear down to 0.6 of the
            // height, half dark at about 0.78 and black from 0.95 on. Being a background, it lies
            // behind the title and bar but above the cover.
            return Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = std::nullopt}, {
                       layout,
                       SimpleProgressBar(comic.progress).frame(std::nullopt, values.barHeight).tag(QStringLiteral("classic.bar")),
                   })
                .padding(Views::Edge::leading | Views::Edge::trailing | Views::Edge::bottom)
                .frame(proxy.size.width(), proxy.size.height())
                .background(Views::LinearGradient(std::vector<QColor>{Qt::transparent, Qt::black}, values.deprecatedGradientStart,
                                                  Views::UnitPoint{0.5, 0.95})
                                .tag(QStringLiteral("deprecated.gradient")));
        });
    });
}

} // namespace

View DeprecatedWidgetView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values) {
    // The overlay comes second so that its gradient darkens the cover beneath it.
    const View stack = Views::ZStack({DeprecatedClassicCoverView(comic, style), DeprecatedClassicInfoOverlay(comic, style, values)});
    // Container backgrounds exist from system version 17 on; earlier systems get an ordinary
    // background in the same black.
    const View backed = Platform::Widget::systemVersionAtLeast(17) ? stack.containerBackground(Views::Color(Qt::black))
                                                                   : stack.background(Views::Color(Qt::black));
    // The tag is set before the logo is added, so it marks the look itself and the logo is laid
    // over it from outside.
    return withRedactedLogo(backed.tag(QStringLiteral("deprecated")));
}

} // namespace Lumetta::detail
