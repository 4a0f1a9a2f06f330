/*
 * Converts the widget's settings between enum values, their stored strings and the localized texts
 * shown to the user. Parsing runs from `fromParameters` through the `fromRawValue` wrappers to the
 * free functions, which compare against `rawValue`, so each spelling is kept in one place. Input
 * that matches nothing yields no value, and the intent then keeps its default for that setting.
 * The texts go through `localized`, with the English wording itself as the key.
 */
#include <Lumetta/WidgetOptions.h>

#include "Strings.h"

#include <QVariantMap>

namespace Lumetta {

// These strings are the form in which a style arrives in the intent's parameters. Renaming one
// makes values saved under the old spelling unreadable, so they fall back to the default.
QString rawValue(WidgetStyle style) {
    switch (style) {
    case WidgetStyle::classicFit: return QStringLiteral("classicFit");
    case WidgetStyle::classicFill: return QStringLiteral("classicFill");
    case WidgetStyle::comicBook: return QStringLiteral("comicBook");
    }
    return {};
}

QString rawValue(WidgetBackground background) {
    return background == WidgetBackground::solid ? QStringLiteral("solid") : QStringLiteral("blurredCover");
}

std::optional<WidgetStyle> widgetStyleFromRawValue(const QString& raw) {
    // Inverts `rawValue` by trying each listed style, so a new style must be added to this list as
    // well. The match is exact and case-sensitive: "classicFill" is found, "classicfill" is not.
    for (WidgetStyle style : {WidgetStyle::classicFit, WidgetStyle::classicFill, WidgetStyle::comicBook}) {
        if (rawValue(style) == raw) return style;
    }
    return std::nullopt;
}

std::optional<WidgetBackground> widgetBackgroundFromRawValue(const QString& raw) {
    for (WidgetBackground background : {WidgetBackground::blurredCover, WidgetBackground::solid}) {
        if (rawValue(background) == raw) return background;
    }
    return std::nullopt;
}

QString WidgetStyleAppEnum::typeDisplayName() { return localized(QStringLiteral("Widget Style")); }

std::vector<WidgetStyleAppEnum> WidgetStyleAppEnum::allCases() {
    return {{WidgetStyle::classicFit}, {WidgetStyle::classicFill}, {WidgetStyle::comicBook}};
}

std::optional<WidgetStyleAppEnum> WidgetStyleAppEnum::fromRawValue(const QString& raw) {
    const auto style = widgetStyleFromRawValue(raw);
    return style ? std::optional<WidgetStyleAppEnum>(WidgetStyleAppEnum{*style}) : std::nullopt;
}

DisplayRepresentation WidgetStyleAppEnum::displayRepresentation() const {
    switch (value) {
    case WidgetStyle::classicFit:
        return {localized(QStringLiteral("Classic Fit")), localized(QStringLiteral("Show full cover with padding"))};
    case WidgetStyle::classicFill:
        return {localized(QStringLiteral("Classic Fill")), localized(QStringLiteral("Fill widget space (default)"))};
    case WidgetStyle::comicBook:
        return {localized(QStringLiteral("Comic Book")), localized(QStringLiteral("Comic Book style with configurable information"))};
    }
    return {};
}

QString WidgetBackgroundAppEnum::typeDisplayName() { return localized(QStringLiteral("Background Style")); }

std::vector<WidgetBackgroundAppEnum> WidgetBackgroundAppEnum::allCases() {
    return {{WidgetBackground::blurredCover}, {WidgetBackground::solid}};
}

std::optional<WidgetBackgroundAppEnum> WidgetBackgroundAppEnum::fromRawValue(const QString& raw) {
    const auto background = widgetBackgroundFromRawValue(raw);
    return background ? std::optional<WidgetBackgroundAppEnum>(WidgetBackgroundAppEnum{*background}) : std::nullopt;
}

DisplayRepresentation WidgetBackgroundAppEnum::displayRepresentation() const {
    if (value == WidgetBackground::solid) {
        return {localized(QStringLiteral("Solid")), localized(QStringLiteral("Solid background using system configuration"))};
    }
    return {localized(QStringLiteral("Blurred cover")), localized(QStringLiteral("Blurred background from comic cover"))};
}

QString ReadingNowWidgetConfigurationIntent::title() { return localized(QStringLiteral("Configure Reading Now Widget")); }

std::vector<IntentParameterInfo> ReadingNowWidgetConfigurationIntent::parameters() {
    // The names must equal the keys that `fromParameters` reads and the ones `parameterSummary`
    // lists; they are identifiers and are not localized, unlike the titles and descriptions.
    return {
        {QStringLiteral("style"), localized(QStringLiteral("Style")), localized(QStringLiteral("Choose the visual style for your widget"))},
        {QStringLiteral("showMultiple"), localized(QStringLiteral("Show Multiple Comics")),
         localized(QStringLiteral("Display multiple comics when available (medium/large widgets only)"))},
        {QStringLiteral("background"), localized(QStringLiteral("Background")),
         localized(QStringLiteral("Choose the background style for modern widgets"))},
    };
}

// Each parameter is read on its own, so one missing or unknown value leaves the others in force.
ReadingNowWidgetConfigurationIntent ReadingNowWidgetConfigurationIntent::fromParameters(const QVariantMap& values) {
    ReadingNowWidgetConfigurationIntent intent;
    if (const auto style = WidgetStyleAppEnum::fromRawValue(values.value(QStringLiteral("style")).toString())) {
        intent.style = *style;
    }
    if (const auto background = WidgetBackgroundAppEnum::fromRawValue(values.value(QStringLiteral("background")).toString())) {
        intent.background = *background;
    }
    const QVariant multiple = values.value(QStringLiteral("showMultiple"));
    // The type is tested because QVariant's conversion is lenient: the string "yes" would turn
    // into true. Anything but a real boolean keeps the default.
    if (multiple.typeId() == QMetaType::Bool) intent.showMultiple = multiple.toBool();
    return intent;
}

ReadingNowWidgetConfigurationIntent::Summary ReadingNowWidgetConfigurationIntent::parameterSummary() const {
    Summary summary{QStringLiteral("Style: ") + style.displayRepresentation().title, {}};
    // Multiple comics and the background are offered for the comic book style alone; with a
    // classic style the list stays empty.
    if (style.value == WidgetStyle::comicBook) {
        summary.parameters = {QStringLiteral("showMultiple"), QStringLiteral("background")};
    }
    return summary;
}

} // namespace Lumetta
