/*
 * Chooses and builds the view of the small reading widget. `body` first settles which comic is
 * shown, then picks a layout by system version and style; without a comic it draws the built-in
 * sample as a placeholder. The modern layout is assembled inside an environment reader, because
 * the widget family and rendering mode are known only from the environment it is given. In full
 * colour the information lies over a faded cover, in the other modes it is stacked below it.
 */
#include "ClassicPieces.h"

#include <Lumetta/ComicCoverView.h>
#include <Lumetta/CoverImage.h>
#include <Lumetta/FamilyViews.h>
#include <Lumetta/ModernCard.h>

#include <Platform/Views/Environment.h>

#include <cmath>

namespace Lumetta {

namespace Views = Platform::Views;
using namespace detail;

namespace {

View ModernSmallWidgetView(const ComicWidgetInfo& comic, bool showTitle, bool showProgress, WidgetBackground background) {
    // Captures by copy, since the reader may call this after the function's arguments are gone.
    return Views::EnvironmentReader([=](const Views::EnvironmentValues& env) {
        const auto family = Platform::Widget::widgetFamily(env);
        const bool info = showTitle || showProgress;
        const View section = ModernInfoSection{comic, showTitle, showProgress, background, std::nullopt}.body();
        const View book = ComicCoverView{coverImage(comic, family), 4, 3, 2}.body().tag(QStringLiteral("small.book"));
        View content;
        if (env.widgetRenderingMode == Views::WidgetRenderingMode::fullColor) {
            View cover = book;
            if (info) {
                // The gradient is clear down to 70% of the height and black at the bottom;
                // destinationOut turns that black into transparency, so the cover fades away
                // behind the text. The compositing group confines the erasing to the cover;
                // without it the layers behind would be erased too. Fading before the rotation
                // keeps the fade aligned with the tilted cover.
                cover = cover.overlay(Views::LinearGradient(std::vector<QColor>{Qt::transparent, Qt::black}, {0.5, 0.7}, Views::UnitPoint::bottom())
                                          .blendMode(Views::BlendMode::destinationOut))
                            .compositingGroup();
            }
            cover = cover.rotationEffect(-5 * M_PI / 180)
                        .shadow(QColor(0, 0, 0, 20), 6)
                        .padding(Views::Edge::horizontal)
                        .padding(Views::Edge::vertical, 12)
                        .padding(Views::Edge::bottom, info ? 12 : 0)
                        .tag(QStringLiteral("small.cover"));
            Views::ViewList layers{cover};
            if (info) {
                // The spacer takes the free height and pushes the section to the bottom edge.
                layers.push_back(Views::VStack({.spacing = 0}, {Views::Spacer(), section})
                                     .padding(Views::Edge::horizontal)
                                     .padding(Views::Edge::bottom, 12)
                                     .background(Views::LinearGradient({{Qt::transparent, 0}, {QColor(0, 0, 0, 26), 1}},
                                                                       Views::UnitPoint::top(), Views::UnitPoint::bottom())));
            }
            content = Views::ZStack(layers);
        } else {
            Views::ViewList items{book.rotationEffect(-5 * M_PI / 180).shadow(QColor(0, 0, 0, 20), 6).tag(QStringLiteral("small.cover"))};
            if (info) items.push_back(section);
            content = Views::VStack({.spacing = 8}, items).padding(Views::Edge::horizontal).padding(Views::Edge::vertical, 12);
        }
        return withRedactedLogo(content.containerBackground(ModernWidgetBackgroundView(comic, background, family, SizeValues::small())));
    });
}

} // namespace

View ReadingNowWidgetSmall::body() const {
    const SizeValues values = SizeValues::small();
    const ComicWidgetInfo* comic = shownComic(configuration);
    const bool current = Platform::Widget::systemVersionAtLeast(18);
    // Style is ignored here: even a comic book widget uses the classic or deprecated layout for
    // its placeholder.
    if (!comic) {
        const View view = current ? ClassicWidgetView(sample1Comic(), style, values).tag(QStringLiteral("ClassicSmallWidgetView"))
                                  : DeprecatedWidgetView(sample1Comic(), style, values).tag(QStringLiteral("DeprecatedSmallWidgetView"));
        return placeholder(view);
    }
    // Checked before the style, so below version 18 the comic book style also gets the deprecated
    // layout.
    if (!current) return DeprecatedWidgetView(*comic, style, values).tag(QStringLiteral("DeprecatedSmallWidgetView"));
    if (style == WidgetStyle::comicBook) {
        return Views::AnyView(ModernSmallWidgetView(*comic, showTitle, showProgress, background).tag(QStringLiteral("ModernSmallWidgetView")));
    }
    return Views::AnyView(ClassicWidgetView(*comic, style, values).tag(QStringLiteral("ClassicSmallWidgetView")));
}

} // namespace Lumetta
