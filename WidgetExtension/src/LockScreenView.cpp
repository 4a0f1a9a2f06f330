/*
 * Draws the two lock screen families from the first comic of the configuration: a gauge with the
 * logo for the circular one, and a name, title and progress bar for the rectangular one. The title
 * and progress are settled before the environment is read, and the reader then picks the layout by
 * family.
 */
#include "Strings.h"

#include <Lumetta/Components.h>
#include <Lumetta/FamilyViews.h>
#include <Lumetta/Widgets.h>

#include <Platform/Views/Environment.h>
#include <Platform/Widget/Widget.h>

namespace Lumetta {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;
using Views::Font;

View ReadingNowWidgetLockScreen::body() const {
    // A null pointer means there is no comic; the empty text and a progress of 0 then stand in, so
    // the layouts below need no null check.
    const ComicWidgetInfo* current = configuration.firstComic();
    const QString title = current ? current->comicName : readingNowEmpty();
    const double progress = current ? current->progress : 0;
    // Only the two values are captured, by value, so the lambda does not depend on the pointer or
    // on this object later.
    return Views::EnvironmentReader([title, progress](const Views::EnvironmentValues& env) {
        const WidgetFamily family = Platform::Widget::widgetFamily(env);
        if (family == WidgetFamily::accessoryCircular) {
            if (!Platform::Widget::systemVersionAtLeast(17)) return Views::EmptyView();
            const View logo = Views::NamedImage(QStringLiteral("logo")).resizable()
                                  .aspectRatio(std::nullopt, Views::ContentMode::fit)
                                  .padding(Views::Edge::trailing | Views::Edge::top | Views::Edge::bottom, 3)
                                  .padding(Views::Edge::leading, 6);
            return Views::CircularGauge(drawnFraction(progress), logo).containerBackground(Views::EmptyView()).tag(QStringLiteral("lock.gauge"));
        }
        if (family == WidgetFamily::accessoryRectangular) {
            if (!Platform::Widget::systemVersionAtLeast(17)) return Views::EmptyView();
            return Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = std::nullopt}, {
                       Views::HStack({.spacing = 4}, {Views::SystemImage(QStringLiteral("book")).fontWeight(Font::Weight::light),
                                                      Views::Text(QStringLiteral("Kaviro")).fontWeight(Font::Weight::black)}),
                       Views::Text(title).font(Font::system(Font::TextStyle::footnote)).tag(QStringLiteral("lock.title")),
                       SimpleProgressBar(progress).frame(std::nullopt, 3.0).tag(QStringLiteral("lock.bar")),
                   })
                .containerBackground(Views::EmptyView());
        }
        // Reached only for a family that is neither circular nor rectangular.
        return Views::Text(localized(QStringLiteral("Not working? def")));
    });
}

} // namespace Lumetta
