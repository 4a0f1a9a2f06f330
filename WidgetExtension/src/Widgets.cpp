/*
 * Declares the extension's three widgets and connects each one to its timeline provider and views.
 * A timeline callback gets typed entries from a provider, and `renderable` turns them into dated
 * views; placeholder callbacks build a single such entry. The reading widget has two setups, a
 * configurable one from system version 18 and one with fixed settings below it, chosen when the
 * configuration is built. Views pass through `withResources`, without which image names would not
 * be looked up in the extension's bundle.
 */
#include <Lumetta/EntryView.h>
#include <Lumetta/Providers.h>
#include <Lumetta/Widgets.h>

#include "Strings.h"

#include <WidgetShared/WidgetDeepLink.h>

namespace Lumetta {

namespace Views = Platform::Views;
using Platform::Widget::ReloadPolicy;
using Platform::Widget::RenderableEntry;
using Platform::Widget::RenderableTimeline;
using Platform::Widget::TimelineProviderContext;
using Platform::Widget::WidgetConfiguration;
using Platform::Widget::WidgetFamily;

namespace {

// A dynamically initialized global: calling `ReadingNowWidget` from another file's static
// initializer could find it not yet constructed.
const std::vector<WidgetFamily> kReadingNowFamilies = {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                                       WidgetFamily::systemLarge, WidgetFamily::accessoryCircular,
                                                       WidgetFamily::accessoryRectangular};

// Every view of the extension finds its image resources in the extension's bundle.
View withResources(const View& view) {
    // Sets the lookup in the environment instead of loading anything here; a name is resolved when
    // a view asks for it, and an unknown one gives no image.
    return view.environment([](Views::EnvironmentValues& env) {
        env.imageNamed = [](const QString& name) { return bundleImage(name); };
    });
}

// A configuration without a first comic has no URL, so the widget then carries no link of its own.
View readingNowContent(const View& root, const ReadingNowEntry::Configuration& configuration) {
    return withResources(root.frame(Views::Alignment::center(), Views::infinity, Views::infinity).widgetURL(widgetURL(configuration)));
}

ReadingNowWidgetEntryView fixedSettingsView(const ReadingNowEntry::Configuration& configuration) {
    // Below version 18 the widget is not configurable: these settings hold.
    return {configuration, WidgetStyle::classicFill, true, true, true, WidgetBackground::blurredCover};
}

// Builds the views for all entries at once, keeping their order, their dates and the reload
// policy. `makeView` gets a reference to an entry of `timeline`, so a view must not hold on to it
// beyond the call.
template <class Entry, class MakeView>
RenderableTimeline renderable(const Platform::Widget::Timeline<Entry>& timeline, MakeView makeView) {
    RenderableTimeline result;
    result.policy = timeline.policy;
    for (const Entry& entry : timeline.entries) result.entries.push_back({entry.date, makeView(entry)});
    return result;
}

// Turns the provider's callback into a return value. This relies on `getTimeline` calling back
// before it returns, since the lambda writes to a local by reference and the provider is a
// temporary that ends with the statement.
Platform::Widget::Timeline<ReadingNowEntry> legacyTimeline(const TimelineProviderContext& context) {
    Platform::Widget::Timeline<ReadingNowEntry> timeline;
    Provider(WidgetShared::WidgetSynchronizer()).getTimeline(context, [&timeline](auto t) { timeline = std::move(t); });
    return timeline;
}

// The legacy aspect-fit widget shows only this, whatever the entry; it sets no link.
View deprecationNotice() {
    return withResources(UnsupportedRenderingModeView(QStringLiteral("Deprecated Widget"),
                                                      QStringLiteral("This widget will be removed. Use the new Kaviro widget"))
                             .frame(Views::Alignment::center(), Views::infinity, Views::infinity));
}

} // namespace

// With several comics the link leads to the first of them.
std::optional<QUrl> widgetURL(const ReadingNowEntry::Configuration& configuration) {
    const ComicWidgetInfo* first = configuration.firstComic();
    if (!first) return std::nullopt;
    return WidgetShared::WidgetDeepLink::url(first->identifier);
}

WidgetConfiguration ReadingNowWidget() {
    WidgetConfiguration widget;
    widget.kind = kReadingNowWidgetKind;
    widget.displayName = localized(QStringLiteral("Reading Now"));
    widget.supportedFamilies = kReadingNowFamilies;
    widget.contentMarginsDisabled = Platform::Widget::systemVersionAtLeast(17);
    // The version is read while the configuration is built, so the callbacks stored below belong
    // to that branch for good.
    if (Platform::Widget::systemVersionAtLeast(18)) {
        widget.configurable = true;
        widget.description = localized(QStringLiteral("Customizable reading widget with multiple layout options"));
        widget.containerBackgroundRemovable = true;
        // Parameters and context are taken by value, so the coroutine keeps its own copies across
        // the suspension at co_await. The lambda captures nothing for the same reason: captures
        // would live in the lambda object, which may be gone when the coroutine resumes.
        widget.timeline = [](QVariantMap parameters, TimelineProviderContext context) -> Platform::Async<RenderableTimeline> {
            const auto intent = ReadingNowWidgetConfigurationIntent::fromParameters(parameters);
            const auto timeline = co_await ConfigurableProvider(WidgetShared::WidgetSynchronizer()).timeline(intent, context);
            co_return renderable(timeline, [](const ConfigurableEntry& entry) {
                return readingNowContent(ConfigurableWidgetView{entry}.body(), entry.configuration);
            });
        };
        // Uses the same view path as the timeline, so a placeholder has the same layout and link
        // rules as a real entry.
        widget.placeholder = [](TimelineProviderContext context) {
            const ConfigurableEntry entry = ConfigurableProvider(WidgetShared::WidgetSynchronizer()).placeholder(context);
            return RenderableEntry{entry.date, readingNowContent(ConfigurableWidgetView{entry}.body(), entry.configuration)};
        };
        return widget;
    }
    widget.description = localized(QStringLiteral("Shows your recently read comics"));
    if (Platform::Widget::systemVersionAtLeast(17)) widget.containerBackgroundRemovable = false;
    // The parameters are ignored, because this setup is not configurable; `fixedSettingsView`
    // provides the settings instead.
    widget.timeline = [](QVariantMap, TimelineProviderContext context) -> Platform::Async<RenderableTimeline> {
        co_return renderable(legacyTimeline(context), [](const ReadingNowEntry& entry) {
            return readingNowContent(fixedSettingsView(entry.configuration).body(), entry.configuration);
        });
    };
    widget.placeholder = [](TimelineProviderContext context) {
        const ReadingNowEntry entry = Provider(WidgetShared::WidgetSynchronizer()).placeholder(context);
        return RenderableEntry{entry.date, readingNowContent(fixedSettingsView(entry.configuration).body(), entry.configuration)};
    };
    return widget;
}

WidgetConfiguration ReadingNowWidgetAspectFit() {
    WidgetConfiguration widget;
    widget.kind = kReadingNowWidgetAspectFitKind;
    widget.displayName = localized(QStringLiteral("Reading Now (Fit) - Deprecated"));
    widget.description = localized(QStringLiteral("Legacy widget - Use the main Reading Now widget with Classic Fit style instead"));
    widget.supportedFamilies = {WidgetFamily::systemSmall, WidgetFamily::systemLarge};
    if (Platform::Widget::systemVersionAtLeast(17)) {
        widget.contentMarginsDisabled = true;
        widget.containerBackgroundRemovable = false;
    }
    widget.timeline = [](QVariantMap, TimelineProviderContext context) -> Platform::Async<RenderableTimeline> {
        // The provider still runs, as its entries and policy decide the dates and the next reload;
        // the entries' contents are dropped.
        co_return renderable(legacyTimeline(context), [](const ReadingNowEntry&) { return deprecationNotice(); });
    };
    // Needs no provider, since the notice is the same for every entry.
    widget.placeholder = [](TimelineProviderContext) {
        return RenderableEntry{QDateTime::currentDateTimeUtc(), deprecationNotice()};
    };
    return widget;
}

EmptyProvider::Empty EmptyProvider::placeholder() const { return {QDateTime::currentDateTimeUtc()}; }

void EmptyProvider::getSnapshot(const std::function<void(Empty)>& completion) const {
    completion({QDateTime::currentDateTimeUtc()});
}

void EmptyProvider::getTimeline(const std::function<void(Platform::Widget::Timeline<Empty>)>& completion) const {
    // Read once, so the entry's date and the reload time lie exactly 60 seconds apart. The
    // timeline has this single entry.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    completion({{{now}}, ReloadPolicy::after(now.addSecs(60))});
}

// The family is tested before the version, so an unsupported family shows its text on older
// systems too. In the circular family the icon appears from version 17 and nothing below it. The
// image is only named here, so the caller must wrap the view in `withResources`.
View IconView() {
    return Views::EnvironmentReader([](const Views::EnvironmentValues& env) {
        if (Platform::Widget::widgetFamily(env) != WidgetFamily::accessoryCircular) {
            return Views::Text(localized(QStringLiteral("Not supported")));
        }
        if (!Platform::Widget::systemVersionAtLeast(17)) return Views::EmptyView();
        return Views::NamedImage(QStringLiteral("logo-round")).resizable()
            .aspectRatio(std::nullopt, Views::ContentMode::fit)
            .containerBackground(Views::EmptyView());
    });
}

WidgetConfiguration AppIconWidget() {
    WidgetConfiguration widget;
    widget.kind = kAppIconWidgetKind;
    widget.displayName = appIconTitle();
    widget.description = appIconDescription();
    widget.supportedFamilies = {WidgetFamily::accessoryCircular};
    if (Platform::Widget::systemVersionAtLeast(17)) widget.containerBackgroundRemovable = false;
    widget.timeline = [](QVariantMap, TimelineProviderContext) -> Platform::Async<RenderableTimeline> {
        Platform::Widget::Timeline<EmptyProvider::Empty> timeline;
        // As in `legacyTimeline`, the local is filled by reference; `EmptyProvider` calls back
        // before it returns.
        EmptyProvider().getTimeline([&timeline](auto t) { timeline = std::move(t); });
        co_return renderable(timeline, [](const EmptyProvider::Empty&) { return withResources(IconView()); });
    };
    widget.placeholder = [](TimelineProviderContext) {
        return RenderableEntry{EmptyProvider().placeholder().date, withResources(IconView())};
    };
    return widget;
}

// Builds the configurations anew on each call, with the texts and version checks of that moment.
Platform::Widget::WidgetBundle KaviroWidgets() { return {{ReadingNowWidget(), AppIconWidget(), ReadingNowWidgetAspectFit()}}; }

// The keys of these three texts are identifiers, not wording, so the English text is passed
// separately; otherwise a missing translation would show the key itself.
QString appIconTitle() { return localized(QStringLiteral("AppIcon.Title"), QStringLiteral("App Icon")); }
QString appIconDescription() { return localized(QStringLiteral("AppIcon.Description"), QStringLiteral("Use it to open Kaviro app")); }
QString readingNowEmpty() { return localized(QStringLiteral("ReadingNow.Empty"), QStringLiteral("Open Kaviro and start reading.")); }

} // namespace Lumetta
