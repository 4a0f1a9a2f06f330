/*
 * Draws the large widget. ReadingNowWidgetLarge::body picks one of three looks: the deprecated
 * view before system version 18, the modern view for the comicBook style, and the classic view for
 * other styles. The modern view then reads the family and rendering mode from the environment and
 * lays out either one tilted cover with its info or an arrangement of linked cards. Its background
 * is built from the one shown comic, so the text on each card is given that comic's picture and
 * not its own.
 */
#include "ClassicPieces.h"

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

namespace {

// The index goes into both the deep link and the tag, so it must be the comic's position in the
// list. With fill the card takes all the room its row offers.
View cardLink(const ComicWidgetInfo& comic, qint64 index, const ModernComicCard& card, bool fill) {
    View label = card.body();
    if (fill) label = label.frame(Views::Alignment::center(), Views::infinity, Views::infinity);
    return Views::Link(WidgetShared::WidgetDeepLink::url(comic.identifier, index), label.tag(QStringLiteral("card%1").arg(index)));
}

// Expects at least two comics. Two become stacked wide cards, three become a row of two above one
// wide card, and anything more becomes a two by two grid; that last branch reads indices 0 to 3,
// so a fifth comic would not be drawn.
View severalComics(const ComicWidgetInfo& first, const std::vector<ComicWidgetInfo>& comics, bool showTitle, bool showProgress,
                   WidgetBackground background, WidgetFamily family) {
    // Taken once and handed to every card, since the widget's background is built from this same
    // comic.
    const Platform::Image picture = coverImage(first, family);
    auto card = [&](size_t index, ComicCardLayoutStyle layout, bool fill) {
        return cardLink(comics[index], static_cast<qint64>(index),
                        ModernComicCard{comics[index], showTitle, showProgress, background, family, layout, picture}, fill);
    };
    using enum ComicCardLayoutStyle;
    View arrangement;
    if (comics.size() == 2) {
        arrangement = Views::VStack({.spacing = 24}, {card(0, horizontal, false), card(1, horizontal, false)});
    } else if (comics.size() == 3) {
        arrangement = Views::VStack({.spacing = 12}, {Views::HStack({.spacing = 12}, {card(0, vertical, true), card(1, vertical, true)}),
                                                      card(2, horizontal, true)});
    } else {
        arrangement = Views::VStack({.spacing = 12}, {Views::HStack({.spacing = 12}, {card(0, vertical, true), card(1, vertical, true)}),
                                                      Views::HStack({.spacing = 12}, {card(2, vertical, true), card(3, vertical, true)})});
    }
    return arrangement.padding();
}

View singleComic(const ComicWidgetInfo& comic, bool showTitle, bool showProgress, WidgetBackground background, WidgetFamily family,
                 Views::WidgetRenderingMode mode) {
    const bool info = showTitle || showProgress;
    const View section = ModernInfoSection{comic, showTitle, showProgress, background, std::nullopt}.body();
    const View book = ComicCoverView{coverImage(comic, family), 6, 4, 2}.body().tag(QStringLiteral("large.book"));
    // Outside full colour the cover is not faded and the info goes below it instead of over it, so
    // nothing depends on the blend.
    if (mode != Views::WidgetRenderingMode::fullColor) {
        // -M_PI / 60 radians is a tilt of -3 degrees, as 180 / 60 = 3.
        Views::ViewList items{book.rotationEffect(-M_PI / 60).shadow(QColor(0, 0, 0, 20), 8).tag(QStringLiteral("large.cover"))};
        if (info) items.push_back(section);
        return Views::VStack({.spacing = 12}, items).padding(Views::Edge::horizontal, 20).padding(Views::Edge::vertical, 16);
    }
    View cover = book;
    if (info) {
        // destinationOut erases the cover where the gradient is opaque, which fades part of it out
        // to make room for the info. The compositing group keeps the erasing inside the cover;
        // without it the blend would also cut into what lies behind.
        cover = cover.overlay(Views::LinearGradient(std::vector<QColor>{Qt::transparent, Qt::black}, {0.5, 0.7}, Views::UnitPoint::bottom())
                                  .blendMode(Views::BlendMode::destinationOut))
                    .compositingGroup();
    }
    cover = cover.rotationEffect(-M_PI / 60)
                .shadow(QColor(0, 0, 0, 20), 8)
                .padding(Views::Edge::horizontal, 20)
                .padding(Views::Edge::vertical, 16)
                .padding(Views::Edge::bottom, 20)
                .tag(QStringLiteral("large.cover"));
    // ZStack draws in list order, so the cover must come first for the info to lie on top.
    Views::ViewList layers{cover};
    if (info) {
        layers.push_back(Views::VStack({.spacing = 0}, {Views::Spacer(), section})
                             .padding(Views::Edge::horizontal, 20)
                             .padding(Views::Edge::bottom, 16)
                             .background(Views::LinearGradient({{Qt::transparent, 0}, {QColor(0, 0, 0, 26), 1}}, Views::UnitPoint::top(),
                                                               Views::UnitPoint::bottom())));
    }
    return Views::ZStack(layers);
}

View ModernLargeWidgetView(const ComicWidgetInfo& comic, const std::vector<ComicWidgetInfo>& comics, bool showTitle, bool showProgress,
                           bool showMultiple, WidgetBackground background) {
    return Views::EnvironmentReader([=](const Views::EnvironmentValues& env) {
        const WidgetFamily family = Platform::Widget::widgetFamily(env);
        const View layout = showMultiple && comics.size() > 1
                                ? severalComics(comic, comics, showTitle, showProgress, background, family)
                                : singleComic(comic, showTitle, showProgress, background, family, env.widgetRenderingMode);
        return withRedactedLogo(
            layout.containerBackground(ModernWidgetBackgroundView(comic, background, family, SizeValues::large())));
    });
}

} // namespace

View ReadingNowWidgetLarge::body() const {
    const SizeValues values = SizeValues::large();
    const ComicWidgetInfo* comic = shownComic(configuration);
    const bool current = Platform::Widget::systemVersionAtLeast(18);
    // With no comic to show, the sample comic is drawn in the deprecated or classic look,
    // depending on the system version, and passed through placeholder.
    if (!comic) {
        const View view = current ? ClassicWidgetView(sample1Comic(), style, values).tag(QStringLiteral("ClassicLargeWidgetView"))
                                  : DeprecatedWidgetView(sample1Comic(), style, values).tag(QStringLiteral("DeprecatedLargeWidgetView"));
        return placeholder(Views::AnyView(view));
    }
    if (!current) return DeprecatedWidgetView(*comic, style, values).tag(QStringLiteral("DeprecatedLargeWidgetView"));
    if (style == WidgetStyle::comicBook) {
        // Any kind but multiple gives an empty list, which fails the size check in
        // ModernLargeWidgetView and so leads to the single cover even when showMultiple is set.
        const std::vector<ComicWidgetInfo> list =
            configuration.kind == ReadingNowEntry::Configuration::Kind::multiple ? configuration.comics : std::vector<ComicWidgetInfo>{};
        return Views::AnyView(ModernLargeWidgetView(*comic, list, showTitle, showProgress, showMultiple, background)
                                  .tag(QStringLiteral("ModernLargeWidgetView")));
    }
    return Views::AnyView(ClassicWidgetView(*comic, style, values).tag(QStringLiteral("ClassicLargeWidgetView")));
}

} // namespace Lumetta
