#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/SystemVersion.h>
#include <Platform/Views/Layout.h>
#include <Platform/Views/View.h>

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace Platform::Widget {

/// The sizes and shapes a widget can be placed in.
enum class WidgetFamily {
    systemSmall, systemMedium, systemLarge, systemExtraLarge,
    accessoryCircular, accessoryRectangular, accessoryInline
};

/// Every family, in the order above.
const std::vector<WidgetFamily>& allFamilies();
/// The family's name as the framework spells it ("systemSmall").
QString familyName(WidgetFamily family);
/// A family by its name ("systemSmall") or short name ("small", "medium", "large",
/// "extraLarge", "circular", "rectangular", "inline"); none for any other text.
std::optional<WidgetFamily> familyNamed(const QString& name);
/// The size in points a widget of the family is drawn at.
QSizeF familySize(WidgetFamily family);

/// The environment key under which the family being drawn is found.
inline const QString kWidgetFamilyKey = QStringLiteral("widgetFamily");
/// The family of the environment (systemSmall when none was set).
WidgetFamily widgetFamily(const Platform::Views::EnvironmentValues& environment);
/// `view` drawn for `family`.
Platform::Views::View withWidgetFamily(const Platform::Views::View& view, WidgetFamily family);

/// When the system asks a provider for its next timeline.
class ReloadPolicy {
public:
    enum class Kind { atEnd, never, after };
    static ReloadPolicy atEnd() { return ReloadPolicy(Kind::atEnd, {}); }
    static ReloadPolicy never() { return ReloadPolicy(Kind::never, {}); }
    static ReloadPolicy after(QDateTime date) { return ReloadPolicy(Kind::after, std::move(date)); }

    Kind kind() const { return m_kind; }
    const QDateTime& date() const { return m_date; }
    /// "never", "atEnd", or "after <ISO 8601 UTC date>".
    QString description() const;
    bool operator==(const ReloadPolicy&) const = default;

private:
    ReloadPolicy(Kind kind, QDateTime date) : m_kind(kind), m_date(std::move(date)) {}
    Kind m_kind;
    QDateTime m_date;
};

/// A timeline: the entries to show, each from its date on, and when to ask again.
template <class Entry>
struct Timeline {
    std::vector<Entry> entries;
    ReloadPolicy policy = ReloadPolicy::atEnd();
};

/// What the system tells a provider about the widget it asks for.
struct TimelineProviderContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    QSizeF displaySize;
    bool isPreview = false;

    static TimelineProviderContext forFamily(WidgetFamily family, bool preview = false) {
        return {family, familySize(family), preview};
    }
};

/// A provider of a statically configured widget: answers on the caller's thread and calls
/// each completion exactly once before returning.
template <class Entry>
class TimelineProvider {
public:
    virtual ~TimelineProvider() = default;
    virtual Entry placeholder(const TimelineProviderContext& context) const = 0;
    virtual void getSnapshot(const TimelineProviderContext& context, const std::function<void(Entry)>& completion) const = 0;
    virtual void getTimeline(const TimelineProviderContext& context,
                             const std::function<void(Timeline<Entry>)>& completion) const = 0;
};

/// A provider of a widget configured through an intent (a plain value the system stores
/// per placed widget and hands to every request).
template <class Entry, class Intent>
class AppIntentTimelineProvider {
public:
    virtual ~AppIntentTimelineProvider() = default;
    virtual Entry placeholder(const TimelineProviderContext& context) const = 0;
    virtual Platform::Async<Entry> snapshot(Intent intent, TimelineProviderContext context) const = 0;
    virtual Platform::Async<Timeline<Entry>> timeline(Intent intent, TimelineProviderContext context) const = 0;
};

/// An entry as the host sees it: its date and the view that draws it.
struct RenderableEntry {
    QDateTime date;
    Platform::Views::View view;
};

struct RenderableTimeline {
    std::vector<RenderableEntry> entries;
    ReloadPolicy policy = ReloadPolicy::atEnd();
};

/// One widget as the bundle offers it: its kind, gallery texts, families, container
/// options, and its provider and views bridged to the host. `intentParameters` are the
/// values the user stored (by parameter name); the widget reads the ones it knows.
struct WidgetConfiguration {
    QString kind;
    QString displayName;
    QString description;
    std::vector<WidgetFamily> supportedFamilies;
    bool configurable = false;
    bool contentMarginsDisabled = false;
    std::optional<bool> containerBackgroundRemovable;

    std::function<Platform::Async<RenderableTimeline>(QVariantMap intentParameters, TimelineProviderContext context)> timeline;
    std::function<RenderableEntry(TimelineProviderContext context)> placeholder;

    bool supports(WidgetFamily family) const;
};

/// The widgets an extension offers, in order.
struct WidgetBundle {
    std::vector<WidgetConfiguration> widgets;
};

/// The version gates of widget code read the platform setting (`Platform::SystemVersion`).
inline bool systemVersionAtLeast(int major) { return Platform::SystemVersion::isAtLeast(major, 0); }

} // namespace Platform::Widget
