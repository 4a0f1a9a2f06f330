/*
 * Turns a widget entry into the view for the family being drawn. ConfigurableWidgetView::entryView
 * unpacks the entry's intent into a ReadingNowWidgetEntryView, whose body reads the family from
 * the environment, has choose describe the view as plain data, and passes that to familyView,
 * which builds it. Choosing and building are joined only by the viewName string, so a name changed
 * in choose must change in familyView too.
 */
#include <Lumetta/CoverImage.h>
#include <Lumetta/EntryView.h>
#include <Lumetta/FamilyViews.h>

#include <Platform/Views/Environment.h>

namespace Lumetta {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;

// Options that do not apply to a family stay nullopt: the small view gets no showMultiple, and the
// lock screen view gets only the configuration and a maxChars of 20. The values are positional, so
// their order must match the fields of FamilyViewChoice.
FamilyViewChoice ReadingNowWidgetEntryView::choose(WidgetFamily family) const {
    switch (family) {
    case WidgetFamily::systemSmall:
        return {QStringLiteral("ReadingNowWidgetSmall"), configuration, style, showTitle, showProgress, std::nullopt, background, std::nullopt};
    case WidgetFamily::systemMedium:
        return {QStringLiteral("ReadingNowWidgetMedium"), configuration, style, showTitle, showProgress, showMultiple, background, std::nullopt};
    case WidgetFamily::systemLarge:
        return {QStringLiteral("ReadingNowWidgetLarge"), configuration, style, showTitle, showProgress, showMultiple, background, std::nullopt};
    case WidgetFamily::accessoryCircular:
    case WidgetFamily::accessoryRectangular:
        return {QStringLiteral("ReadingNowWidgetLockScreen"), configuration, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20};
    default:
        // Families the widget does not know draw the small view over the blurred cover.
        return {QStringLiteral("ReadingNowWidgetSmall"), configuration, style, showTitle, showProgress, std::nullopt,
                WidgetBackground::blurredCover, std::nullopt};
    }
}

View ReadingNowWidgetEntryView::body() const {
    // The lambda keeps its own copy, because the reader may call it after this view object is
    // gone.
    const ReadingNowWidgetEntryView self = *this;
    return Views::EnvironmentReader([self](const Views::EnvironmentValues& env) {
        const FamilyViewChoice choice = self.choose(Platform::Widget::widgetFamily(env));
        return familyView(choice).tag(choice.viewName);
    });
}

// Matches on viewName and ends with the small view, so an unrecognised name still draws something
// rather than failing.
View familyView(const FamilyViewChoice& choice) {
    const auto& c = choice;
    if (c.viewName == QStringLiteral("ReadingNowWidgetLockScreen")) {
        return Views::AnyView(ReadingNowWidgetLockScreen{c.configuration, c.maxChars.value_or(20)}.body());
    }
    // These defaults cover a choice with unset options; a value that is set, false included, is
    // kept as it is.
    const WidgetStyle style = c.style.value_or(WidgetStyle::comicBook);
    const bool title = c.showTitle.value_or(true);
    const bool progress = c.showProgress.value_or(true);
    const WidgetBackground background = c.background.value_or(WidgetBackground::blurredCover);
    if (c.viewName == QStringLiteral("ReadingNowWidgetMedium")) {
        return ReadingNowWidgetMedium{c.configuration, style, title, progress, c.showMultiple.value_or(false), background}.body();
    }
    if (c.viewName == QStringLiteral("ReadingNowWidgetLarge")) {
        return ReadingNowWidgetLarge{c.configuration, style, title, progress, c.showMultiple.value_or(false), background}.body();
    }
    return ReadingNowWidgetSmall{c.configuration, style, title, progress, background}.body();
}

ReadingNowWidgetEntryView ConfigurableWidgetView::entryView() const {
    return {entry.configuration,          entry.intent.widgetStyle(), entry.intent.titleShown(),
            entry.intent.progressShown(), entry.intent.showMultiple,  entry.intent.widgetBackground()};
}

// The infinite frame outside the padding makes the message fill the widget and sit in its centre.
View UnsupportedRenderingModeView(const QString& title, const QString& subtitle) {
    using Views::Font;
    return Views::VStack({.spacing = 8}, {
               Views::SystemImage(QStringLiteral("exclamationmark.triangle"))
                   .font(Font::system(Font::TextStyle::title2)).foregroundStyle(Views::ShapeStyle::secondary()),
               Views::Text(title).font(Font::system(Font::TextStyle::caption)).fontWeight(Font::Weight::medium)
                   .multilineTextAlignment(Views::TextAlignment::center),
               Views::Text(subtitle).font(Font::system(Font::TextStyle::caption2))
                   .foregroundStyle(Views::ShapeStyle::secondary()).multilineTextAlignment(Views::TextAlignment::center),
           })
        .padding()
        .frame(Views::Alignment::center(), Views::infinity, Views::infinity);
}

} // namespace Lumetta
