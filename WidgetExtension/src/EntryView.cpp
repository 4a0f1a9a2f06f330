#include <Lumetta/CoverImage.h>
#include <Lumetta/EntryView.h>

#include <Platform/Views/Environment.h>

namespace Lumetta {

namespace Views = Platform::Views;
using Platform::Widget::WidgetFamily;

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
    const ReadingNowWidgetEntryView self = *this;
    return Views::EnvironmentReader([self](const Views::EnvironmentValues& env) {
        const WidgetFamily family = Platform::Widget::widgetFamily(env);
        const FamilyViewChoice choice = self.choose(family);
        View view = UnbuiltFamilyView(choice);
        return choice.viewName == QStringLiteral("ReadingNowWidgetLockScreen") ? Views::AnyView(view) : view;
    });
}

ReadingNowWidgetEntryView ConfigurableWidgetView::entryView() const {
    return {entry.configuration,          entry.intent.widgetStyle(), entry.intent.titleShown(),
            entry.intent.progressShown(), entry.intent.showMultiple,  entry.intent.widgetBackground()};
}

View UnbuiltFamilyView(const FamilyViewChoice& choice) {
    const ComicWidgetInfo* first = choice.configuration.firstComic();
    const ComicWidgetInfo comic = first ? *first : sample1Comic();
    return Views::EnvironmentReader([choice, comic, redacted = first == nullptr](const Views::EnvironmentValues& env) {
        const WidgetFamily family = Platform::Widget::widgetFamily(env);
        const bool accessory = family == WidgetFamily::accessoryCircular || family == WidgetFamily::accessoryRectangular
                            || family == WidgetFamily::accessoryInline;
        View cover = Views::Image(coverImage(comic, family)).resizable().widgetAccentedFullColor()
                         .aspectRatio(std::nullopt, Views::ContentMode::fit)
                         .clipShape(Views::Shape::roundedRectangle(4, Views::RoundedCornerStyle::continuous));
        View title = Views::Text(comic.comicName).font(Views::Font::system(Views::Font::TextStyle::caption).bold())
                         .lineLimit(2).foregroundColor(Qt::white);
        View bar = Views::ProgressView(std::isfinite(comic.progress) ? comic.progress : 0).frame(std::nullopt, 3.0);
        View content = accessory
            ? Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 2}, {title.lineLimit(1), bar}).padding(6)
            : Views::VStack({.alignment = Views::HorizontalAlignment::leading, .spacing = 6}, {cover, title, bar}).padding(12);
        View whole = content.frame(Views::Alignment::topLeading(), Views::infinity, Views::infinity)
                         .containerBackground(Views::Color(Qt::black));
        if (redacted) whole = whole.redacted(unsigned(Views::RedactionReason::placeholder));
        return whole.tag(QStringLiteral("unbuilt:") + choice.viewName);
    });
}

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
