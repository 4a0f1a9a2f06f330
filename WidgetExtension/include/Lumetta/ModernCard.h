#pragma once

#include <Lumetta/Components.h>
#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Widget/Widget.h>

#include <optional>

namespace Lumetta {

/// The comic's name in a text whose colour stands out on the background.
View ModernComicTitleText(const ComicWidgetInfo& comic, WidgetBackground background, Platform::Views::Font font, int lineLimit,
                          const Platform::Image& backgroundImage);

/// One comic as a card of the modern style: the tilted book with its name and progress below
/// (vertical) or beside it (horizontal). `backgroundImage`, when given, chooses the text
/// colour; otherwise the comic's own cover does.
struct ModernComicCard {
    ComicWidgetInfo comic;
    bool showTitle = true;
    bool showProgress = true;
    WidgetBackground background = WidgetBackground::blurredCover;
    Platform::Widget::WidgetFamily widgetFamily = Platform::Widget::WidgetFamily::systemMedium;
    ComicCardLayoutStyle layoutStyle = ComicCardLayoutStyle::vertical;
    std::optional<Platform::Image> backgroundImage;

    View body() const;
};

/// Title and progress without a cover, for the small and large modern looks (the rendering
/// mode is read from the environment: the bar's material backing only in full colour).
struct ModernInfoSection {
    ComicWidgetInfo comic;
    bool showTitle = true;
    bool showProgress = true;
    WidgetBackground background = WidgetBackground::blurredCover;
    std::optional<Platform::Image> backgroundImage;

    View body() const;
};

} // namespace Lumetta
