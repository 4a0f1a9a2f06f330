#pragma once

#include <Lumetta/ReadingNowEntry.h>

#include <Platform/Widget/Widget.h>
#include <WidgetShared/WidgetSynchronizer.h>

#include <functional>

namespace Lumetta {

using Platform::Widget::Timeline;
using Platform::Widget::TimelineProviderContext;

/// Where the providers' diagnostic lines go: standard output, one line each, by default.
/// Tests catch them with a sink of their own. Any thread.
void setOutputSink(std::function<void(const QString&)> sink);
void printLine(const QString& line);

/// The platform's default text of an error, as the providers' error lines show it:
/// `Error Domain=<domain> Code=<code> "<description>"`.
QString errorDescription(const std::exception& error);

/// The provider of the configurable widget (system version 18 on). Snapshot and timeline run
/// on the cooperative pool, read "widget.json" afresh and print their lines.
class ConfigurableProvider final
    : public Platform::Widget::AppIntentTimelineProvider<ConfigurableEntry, ReadingNowWidgetConfigurationIntent> {
public:
    explicit ConfigurableProvider(WidgetShared::WidgetSynchronizer sharedInfo) : m_sharedInfo(std::move(sharedInfo)) {}

    ConfigurableEntry placeholder(const TimelineProviderContext& context) const override;
    Platform::Async<ConfigurableEntry> snapshot(ReadingNowWidgetConfigurationIntent intent,
                                                TimelineProviderContext context) const override;
    Platform::Async<Timeline<ConfigurableEntry>> timeline(ReadingNowWidgetConfigurationIntent intent,
                                                          TimelineProviderContext context) const override;

private:
    WidgetShared::WidgetSynchronizer m_sharedInfo;
};

/// The provider of the statically configured widgets: answers on the caller's thread and
/// prints nothing.
class Provider final : public Platform::Widget::TimelineProvider<ReadingNowEntry> {
public:
    explicit Provider(WidgetShared::WidgetSynchronizer sharedInfo) : m_sharedInfo(std::move(sharedInfo)) {}

    ReadingNowEntry placeholder(const TimelineProviderContext& context) const override;
    void getSnapshot(const TimelineProviderContext& context, const std::function<void(ReadingNowEntry)>& completion) const override;
    void getTimeline(const TimelineProviderContext& context,
                     const std::function<void(Timeline<ReadingNowEntry>)>& completion) const override;

private:
    WidgetShared::WidgetSynchronizer m_sharedInfo;
};

} // namespace Lumetta
