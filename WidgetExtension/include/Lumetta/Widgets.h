#pragma once

#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Widget/Widget.h>

#include <QUrl>

#include <optional>

namespace Lumetta {

/// The kinds the system knows the widgets by.
inline const QString kReadingNowWidgetKind = QStringLiteral("ReadingNowWidget");
inline const QString kReadingNowWidgetAspectFitKind = QStringLiteral("ReadingNowWidgetAspectFit");
inline const QString kAppIconWidgetKind = QStringLiteral("AppIconWidget");

/// The widget bundle: `ReadingNowWidget`, `AppIconWidget`, `ReadingNowWidgetAspectFit`.
Platform::Widget::WidgetBundle KaviroWidgets();

/// The main widget: configurable from system version 18, fixed settings below.
Platform::Widget::WidgetConfiguration ReadingNowWidget();
/// The legacy widget that only shows a deprecation notice.
Platform::Widget::WidgetConfiguration ReadingNowWidgetAspectFit();
/// The round logo in the circular accessory family.
Platform::Widget::WidgetConfiguration AppIconWidget();

/// The whole widget's tap target: the deep link of the configuration's first comic, if any.
std::optional<QUrl> widgetURL(const ReadingNowEntry::Configuration& configuration);

/// The app icon widget's entries: a date only.
struct EmptyProvider {
    struct Empty {
        QDateTime date;
    };
    Empty placeholder() const;
    void getSnapshot(const std::function<void(Empty)>& completion) const;
    /// One entry dated `now` and a new timeline asked for 60 seconds later.
    void getTimeline(const std::function<void(Platform::Widget::Timeline<Empty>)>& completion) const;
};

/// The app icon widget's view for the family of the environment.
Platform::Views::View IconView();

/// The widget's own strings (English when the table lacks them).
QString appIconTitle();        // "AppIcon.Title"
QString appIconDescription();  // "AppIcon.Description"
QString readingNowEmpty();     // "ReadingNow.Empty"

} // namespace Lumetta
