/*
 * Builds the pieces of the modern look that several widget sizes share: a title, a progress bar, a
 * card with a cover, and an info section without one. Titles and labels go through AdaptiveText
 * together with the picture they stand on, so a caller that draws its own background should hand
 * in that background's picture; otherwise the comic's own cover is used.
 */
#include <Lumetta/ComicCoverView.h>
#include <Lumetta/CoverImage.h>
#include <Lumetta/ModernCard.h>

#include <Platform/Views/Environment.h>

#include <cmath>

namespace Lumetta {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;
using Views::Font;

namespace {

// backed puts a thin material behind the bar; ModernInfoSection turns it off outside full colour.
View ModernProgressBar(double progress, bool backed = true) {
    const View bar = Views::ProgressView(drawnFraction(progress), 1.0).tag(QStringLiteral("modern.progress"));
    if (!backed) return bar;
    return bar.background(Views::ShapeView(Views::Shape::roundedRectangle(2, Views::RoundedCornerStyle::continuous),
                                           Views::ShapeStyle::material(Views::Material::ultraThin)));
}

} // namespace

View ModernComicTitleText(const ComicWidgetInfo& comic, WidgetBackground background, Font font, int lineLimit,
                          const Platform::Image& backgroundImage) {
    return AdaptiveText(comic.comicName, font, Font::Weight::semibold, lineLimit, backgroundImage, background)
        .tag(QStringLiteral("modern.title"));
}

View ModernComicCard::body() const {
    // This picture is only for the text. The cover drawn on the card is always the comic's own,
    // even when several cards share one background picture.
    const Platform::Image textImage = backgroundImage ? *backgroundImage : coverImage(comic, widgetFamily);
    // The vertical form puts small text under the cover and shows progress as a bar alone; the
    // horizontal form further down has a larger title and adds the percentage.
    if (layoutStyle == ComicCardLayoutStyle::vertical) {
        Views::ViewList children{
            ComicCoverView{coverImage(comic, widgetFamily), 6, 3, 2}.body()
                .rotationEffect(-2 * M_PI / 180)
                .shadow(QColor(0, 0, 0, 20), 6, 0, 2)
                .tag(QStringLiteral("card.cover")),
        };
        // An empty info stack would still count as a second child and bring in the spacing of 4
        // below the cover.
        if (showTitle || showProgress) {
            Views::ViewList info;
            if (showTitle) info.push_back(ModernComicTitleText(comic, background, Font::system(Font::TextStyle::caption2), 2, textImage));
            if (showProgress) info.push_back(ModernProgressBar(comic.progress));
            children.push_back(Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 2}, info)
                                   .padding(Views::Edge::horizontal, 4));
        }
        return Views::VStack({.spacing = 4}, children).padding(4);
    }
    Views::ViewList info;
    if (showTitle) info.push_back(ModernComicTitleText(comic, background, Font::system(16, Font::Weight::semibold), 3, textImage));
    if (showProgress) {
        const auto caption = Font::system(Font::TextStyle::caption);
        info.push_back(Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 4}, {
            ModernProgressBar(comic.progress),
            Views::HStack({
                AdaptiveText(QStringLiteral("Progress"), caption, Font::Weight::regular, 1, textImage, background).layoutPriority(1),
                Views::Spacer(),
                AdaptiveText(percentLabel(comic.progress), caption, Font::Weight::regular, 1, textImage, background)
                    .layoutPriority(1).tag(QStringLiteral("card.percent")),
            }),
        }));
    }
    // The text column is added even when info is empty; its infinite width keeps the cover at the
    // leading edge instead of the middle.
    return Views::HStack({.spacing = 16}, {
               ComicCoverView{coverImage(comic, widgetFamily), 8, 4, 2}.body()
                   .rotationEffect(-3 * M_PI / 180)
                   .shadow(QColor(0, 0, 0, 26), 8, 0, 4)
                   .frame(std::nullopt, std::nullopt, 120, std::nullopt, std::nullopt, std::nullopt)
                   .aspectRatio(0.75, Views::ContentMode::fit)
                   .tag(QStringLiteral("card.cover")),
               Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 12}, info)
                   .frame(Views::Alignment::leading(), Views::infinity, std::nullopt),
           })
        .padding(Views::Edge::horizontal, 16)
        .padding(Views::Edge::vertical, 12);
}

View ModernInfoSection::body() const {
    // The reader may call the lambda after this object is gone, so it works on a copy.
    const ModernInfoSection self = *this;
    return Views::EnvironmentReader([self](const Views::EnvironmentValues& env) {
        // With no background picture given, the cover is asked for at the small family whatever
        // family is being drawn; the large widget takes this path, as it passes nullopt.
        const Platform::Image textImage = self.backgroundImage ? *self.backgroundImage : coverImage(self.comic, WidgetFamily::systemSmall);
        Views::ViewList children;
        if (self.showTitle) {
            children.push_back(ModernComicTitleText(self.comic, self.background, Font::system(Font::TextStyle::caption), 2, textImage));
        }
        if (self.showProgress) {
            children.push_back(ModernProgressBar(self.comic.progress, env.widgetRenderingMode == Views::WidgetRenderingMode::fullColor));
        }
        return Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 4}, children).tag(QStringLiteral("modern.info"));
    });
}

} // namespace Lumetta
