#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Lumetta {

/// The drawing style the user chose.
enum class WidgetStyle { classicFit, classicFill, comicBook };
/// The background of the Comic Book style.
enum class WidgetBackground { blurredCover, solid };

QString rawValue(WidgetStyle style);
QString rawValue(WidgetBackground background);
/// The case of that exact raw value (case-sensitive); none for any other text.
std::optional<WidgetStyle> widgetStyleFromRawValue(const QString& raw);
std::optional<WidgetBackground> widgetBackgroundFromRawValue(const QString& raw);

/// How an app enumeration's case shows in the widget's edit screen.
struct DisplayRepresentation {
    QString title;
    QString subtitle;
};

/// The style as the edit screen offers it; same cases and raw values as `WidgetStyle`.
struct WidgetStyleAppEnum {
    WidgetStyle value = WidgetStyle::comicBook;
    static QString typeDisplayName();                       // "Widget Style"
    static std::vector<WidgetStyleAppEnum> allCases();
    static std::optional<WidgetStyleAppEnum> fromRawValue(const QString& raw);
    QString rawValue() const { return Lumetta::rawValue(value); }
    DisplayRepresentation displayRepresentation() const;
    bool operator==(const WidgetStyleAppEnum&) const = default;
};

/// The background as the edit screen offers it; same cases and raw values as `WidgetBackground`.
struct WidgetBackgroundAppEnum {
    WidgetBackground value = WidgetBackground::blurredCover;
    static QString typeDisplayName();                       // "Background Style"
    static std::vector<WidgetBackgroundAppEnum> allCases();
    static std::optional<WidgetBackgroundAppEnum> fromRawValue(const QString& raw);
    QString rawValue() const { return Lumetta::rawValue(value); }
    DisplayRepresentation displayRepresentation() const;
    bool operator==(const WidgetBackgroundAppEnum&) const = default;
};

/// A parameter of the intent as the edit screen shows it.
struct IntentParameterInfo {
    QString name;         // "style", "showMultiple", "background"
    QString title;
    QString description;
};

/// The widget's configuration intent: a plain value the widget system stores per placed
/// widget and hands to every request. Made with no arguments it holds the defaults.
struct ReadingNowWidgetConfigurationIntent {
    WidgetStyleAppEnum style{WidgetStyle::comicBook};
    std::optional<bool> showTitle = true;      // not a parameter: never shown to the user
    std::optional<bool> showProgress = true;   // not a parameter
    bool showMultiple = true;
    WidgetBackgroundAppEnum background{WidgetBackground::blurredCover};

    static QString title();                    // "Configure Reading Now Widget"
    /// The three parameters, in declaration order.
    static std::vector<IntentParameterInfo> parameters();
    /// The intent with the stored values the user chose ("style", "showMultiple",
    /// "background" by name; raw values for the enumerations); unknown or malformed values
    /// keep the default.
    static ReadingNowWidgetConfigurationIntent fromParameters(const QVariantMap& values);

    /// What the edit screen shows: "Style: " and the style's title, and the names of the
    /// parameters listed under it (only with the Comic Book style).
    struct Summary {
        QString sentence;
        QStringList parameters;
    };
    Summary parameterSummary() const;
    /// Does nothing; the empty result.
    void perform() const {}

    WidgetStyle widgetStyle() const { return style.value; }
    WidgetBackground widgetBackground() const { return background.value; }
    bool titleShown() const { return showTitle.value_or(true); }
    bool progressShown() const { return showProgress.value_or(true); }
    bool operator==(const ReadingNowWidgetConfigurationIntent&) const = default;
};

} // namespace Lumetta
