/*
 * Feeds the widgets with entries read through WidgetSynchronizer, and prints log lines on the way.
 * ConfigurableProvider uses coroutines that move to the shared thread pool before reading, and
 * carries the intent into its snapshots and timelines; Provider is the callback form, which reads
 * on the calling thread and shows one comic at most. In both, a timeline with something to show
 * asks for no further reload, while an empty or failed read is tried again after kRetrySeconds.
 */
#include <Lumetta/Providers.h>

#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/Error.h>

#include <cstdio>
#include <mutex>

namespace Lumetta {

using Platform::Widget::ReloadPolicy;
using Platform::Widget::WidgetFamily;

namespace {

// A local static is built on first use, so the mutex and the sink are ready even for a call made
// during static initialisation.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> current;
    return current;
}

constexpr int kRetrySeconds = 60;
constexpr std::size_t kMaxComics = 4;

} // namespace

// Passing an empty function puts the output back on stdout, as printLine tests the sink before
// calling it.
void setOutputSink(std::function<void(const QString&)> newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

// The lock is held while the sink runs, which keeps lines whole across threads. A sink must
// therefore not call printLine or setOutputSink, as one thread cannot lock a std::mutex twice.
void printLine(const QString& line) {
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Errors that are not a Platform::Error are wrapped with code 1: a std::runtime_error("disk full")
// gives Error Domain=std.exception Code=1 "disk full".
QString errorDescription(const std::exception& error) {
    const auto* own = dynamic_cast<const Platform::Error*>(&error);
    const Platform::NSError nsError = own ? own->toNSError()
        : Platform::NSError(QStringLiteral("std.exception"), 1,
                            {{Platform::NSLocalizedDescriptionKey, QString::fromUtf8(error.what())}});
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(nsError.domain()).arg(nsError.code()).arg(nsError.localizedDescription());
}

ConfigurableEntry ConfigurableProvider::placeholder(const TimelineProviderContext&) const {
    return {QDateTime::currentDateTimeUtc(), ReadingNowEntry::Configuration::comic(sample1Comic()), {}};
}

Platform::Async<ConfigurableEntry> ConfigurableProvider::snapshot(ReadingNowWidgetConfigurationIntent intent,
                                                                  TimelineProviderContext) const {
    // Copied before the first suspension, because the provider itself may no longer exist when the
    // coroutine resumes. The intent is taken by value, so it lives in the coroutine too.
    WidgetShared::WidgetSynchronizer sharedInfo = m_sharedInfo;
    co_await Platform::ThreadPool::shared().enter();
    try {
        const auto info = sharedInfo.getLatestWidgetInfo();
        printLine(QStringLiteral("📸 Snapshot: Found %1 comics").arg(info.comics.size()));
        if (!info.comics.empty()) {
            printLine(QStringLiteral("📸 Snapshot: Using comic '%1'").arg(info.comics.front().comicName));
            // A snapshot uses only the first comic, even when the intent asks for several.
            co_return ConfigurableEntry{QDateTime::currentDateTimeUtc(), ReadingNowEntry::Configuration::comic(info.comics.front()), intent};
        }
    } catch (const std::exception& error) {
        printLine(QStringLiteral("❌ Snapshot error: ") + errorDescription(error));
    }
    printLine(QStringLiteral("📸 Snapshot: Returning empty state"));
    co_return ConfigurableEntry{QDateTime::currentDateTimeUtc(), ReadingNowEntry::Configuration::empty(), intent};
}

Platform::Async<Timeline<ConfigurableEntry>> ConfigurableProvider::timeline(ReadingNowWidgetConfigurationIntent intent,
                                                                            TimelineProviderContext context) const {
    WidgetShared::WidgetSynchronizer sharedInfo = m_sharedInfo;
    co_await Platform::ThreadPool::shared().enter();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Shared by both early exits: one empty entry and a request for a new timeline 60 seconds
    // after now.
    const Timeline<ConfigurableEntry> retry{{{now, ReadingNowEntry::Configuration::empty(), intent}},
                                            ReloadPolicy::after(now.addSecs(kRetrySeconds))};
    WidgetShared::ReadingNowWidgetInfo info;
    try {
        info = sharedInfo.getLatestWidgetInfo();
    } catch (const std::exception& error) {
        printLine(QStringLiteral("❌ ConfigurableProvider error: ") + errorDescription(error));
        co_return retry;
    }
    printLine(QStringLiteral("📚 ConfigurableProvider: Found %1 comics").arg(info.comics.size()));
    if (info.comics.empty()) co_return retry;
    const bool roomForSeveral = context.family == WidgetFamily::systemMedium || context.family == WidgetFamily::systemLarge;
    ReadingNowEntry::Configuration configuration = ReadingNowEntry::Configuration::comic(info.comics.front());
    // Several comics need the option, a family with room and at least two to show. Six stored
    // comics give a count of 4; a single one keeps the plain comic configuration.
    if (intent.showMultiple && roomForSeveral && info.comics.size() >= 2) {
        const std::size_t count = std::min(info.comics.size(), kMaxComics);
        configuration = ReadingNowEntry::Configuration::multiple({info.comics.begin(), info.comics.begin() + count});
    }
    // With never the system does not ask again by itself, so later changes appear only once a
    // reload is requested from elsewhere.
    co_return Timeline<ConfigurableEntry>{{{now, std::move(configuration), intent}}, ReloadPolicy::never()};
}

ReadingNowEntry Provider::placeholder(const TimelineProviderContext&) const { return ReadingNowEntry::sample1(); }

void Provider::getSnapshot(const TimelineProviderContext& context, const std::function<void(ReadingNowEntry)>& completion) const {
    // The result is carried out of the try block so that completion runs after it; an exception
    // thrown by completion is then not taken for a failed read.
    std::optional<ComicWidgetInfo> first;
    try {
        const auto info = m_sharedInfo.getLatestWidgetInfo();
        if (!info.comics.empty()) first = info.comics.front();
    } catch (const std::exception&) {
        // The legacy provider shows a sample instead, silently.
    }
    if (first) {
        completion({QDateTime::currentDateTimeUtc(), ReadingNowEntry::Configuration::comic(*first)});
        return;
    }
    completion(context.family == WidgetFamily::systemLarge ? ReadingNowEntry::sample2() : ReadingNowEntry::sample1());
}

void Provider::getTimeline(const TimelineProviderContext&, const std::function<void(Timeline<ReadingNowEntry>)>& completion) const {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::optional<ComicWidgetInfo> first;
    try {
        const auto info = m_sharedInfo.getLatestWidgetInfo();
        if (!info.comics.empty()) first = info.comics.front();
    } catch (const std::exception&) {
        // Nothing to show: the empty entry and a new attempt in a minute.
    }
    if (!first) {
        completion({{{now, ReadingNowEntry::Configuration::empty()}}, ReloadPolicy::after(now.addSecs(kRetrySeconds))});
        return;
    }
    completion({{{now, ReadingNowEntry::Configuration::comic(*first)}}, ReloadPolicy::never()});
}

} // namespace Lumetta
