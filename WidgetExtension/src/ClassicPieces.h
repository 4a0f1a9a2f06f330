#pragma once

#include <Lumetta/Components.h>
#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Views/Style.h>
#include <Platform/Widget/Widget.h>

namespace Lumetta::detail {

/// The values in which each widget size's copy of the classic and deprecated pieces differs.
struct SizeValues {
    double backgroundBlur;
    double backgroundScale;
    double barHeight;
    Platform::Views::Font titleFont;
    int portraitLineLimit;
    Platform::Views::UnitPoint deprecatedGradientStart;

    static SizeValues small();
    static SizeValues medium();
    static SizeValues large();
};

/// True when the title stands in the narrow portrait column: not `classicFill`, and the cover
/// loaded for the family is strictly taller than wide.
bool usesPortraitTitle(const ComicWidgetInfo& comic, WidgetStyle style, Platform::Widget::WidgetFamily family);
ContentMode contentModeFor(WidgetStyle style);

View ClassicCoverView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values);
View ClassicInfoOverlay(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values);
View ModernWidgetBackgroundView(const ComicWidgetInfo& comic, WidgetBackground background, Platform::Widget::WidgetFamily family,
                                const SizeValues& values);

/// The classic look of one comic (small and large): the cover under the title and bar, on
/// black, with the logo while redacted.
View ClassicWidgetView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values);
/// The look below version 18 (small and large).
View DeprecatedWidgetView(const ComicWidgetInfo& comic, WidgetStyle style, const SizeValues& values);

/// The comic a configuration shows (the first of several), none when there is nothing.
const ComicWidgetInfo* shownComic(const ReadingNowEntry::Configuration& configuration);
/// A view drawn as a placeholder.
View placeholder(const View& view);

} // namespace Lumetta::detail
