#pragma once

#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Views/View.h>
#include <Platform/Widget/Widget.h>

namespace Lumetta {

using Platform::Views::View;

/// What the entry view hands the family view it picks.
struct FamilyViewChoice {
    QString viewName;                        // "ReadingNowWidgetSmall", …
    ReadingNowEntry::Configuration configuration;
    std::optional<WidgetStyle> style;        // none: not passed
    std::optional<bool> showTitle;
    std::optional<bool> showProgress;
    std::optional<bool> showMultiple;
    std::optional<WidgetBackground> background;
    std::optional<int> maxChars;
};

/// The root view of a reading-now entry: picks the view of the family being drawn (read from
/// the environment) and hands it the entry's content and the display settings.
struct ReadingNowWidgetEntryView {
    ReadingNowEntry::Configuration configuration;
    WidgetStyle style = WidgetStyle::comicBook;
    bool showTitle = true;
    bool showProgress = true;
    bool showMultiple = true;
    WidgetBackground background = WidgetBackground::blurredCover;

    /// The family view and its arguments for `family`.
    FamilyViewChoice choose(Platform::Widget::WidgetFamily family) const;
    View body() const;
};

/// The root view of the configurable widget: the entry view with the intent's settings.
struct ConfigurableWidgetView {
    ConfigurableEntry entry;

    ReadingNowWidgetEntryView entryView() const;
    View body() const { return entryView().body(); }
};

/// The family view a choice names, made with the arguments it carries.
View familyView(const FamilyViewChoice& choice);

/// A centred notice: a warning symbol, a title and a subtitle (shown unchanged); fills the
/// space it is offered.
View UnsupportedRenderingModeView(const QString& title, const QString& subtitle);

} // namespace Lumetta
