/*
 * Calls the widget providers directly and checks the entries, reload policies and printed lines
 * they give. Comics travel through a real file: a test saves them to a temporary container, and a
 * provider then reads them from there. The container override and the output sink outlive a single
 * fixture, so they are set before each test and taken back after it. The configurable provider's
 * timelines and snapshots are awaited, while the legacy provider hands its results to callbacks.
 */
#include <Lumetta/Providers.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <WidgetShared/AppGroup.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Lumetta;
using Platform::Widget::ReloadPolicy;
using Platform::Widget::WidgetFamily;
using Kind = ReadingNowEntry::Configuration::Kind;

namespace {

class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetShared::setContainerOverride(m_dir.path());
        // The sink captures this fixture, so TearDown must replace it before the fixture is
        // destroyed; a later line would otherwise be written to a dead object.
        setOutputSink([this](const QString& line) { m_lines << line; });
    }
    void TearDown() override {
        setOutputSink({});
        WidgetShared::setContainerOverride(std::nullopt);
    }
    // Saves comics numbered from 0; number 3 has identifier "3", file c3.cbz, title "Comic 3" and
    // progress 0.3. A count of 0 still writes a file, with an empty list, which the providers
    // report differently from a missing file.
    void writeComics(int count) {
        WidgetShared::ReadingNowWidgetInfo info;
        for (int i = 0; i < count; ++i) {
            info.comics.push_back({QString::number(i), QStringLiteral("c%1.cbz").arg(i), QUrl(QStringLiteral("file:///c%1").arg(i)),
                                   QStringLiteral("Comic %1").arg(i), 0.1 * i});
        }
        WidgetShared::WidgetSynchronizer().saveLatestWidgetInfo(info);
    }
    static ConfigurableProvider provider() { return ConfigurableProvider(WidgetShared::WidgetSynchronizer()); }
    QTemporaryDir m_dir;
    // Collects the printed lines in order. Tests that run several cases clear it before each call,
    // so that a case sees only its own lines.
    QStringList m_lines;
};

struct TimelineCase {
    int comics;
    WidgetFamily family;
    bool showMultiple;
    Kind kind;
    // How many comics the entry should carry, which can be fewer than were saved.
    std::size_t shown;
};

TEST_F(ProviderTest, timeline_entries_for_each_count_and_family) {
    // Several comics appear only when there are at least two, the intent allows it and the family
    // is medium or large, and then four at most: 5 saved give 4 in a large widget, but 1 in a
    // rectangular accessory or when showMultiple is false.
    const TimelineCase cases[] = {
        {0, WidgetFamily::systemSmall, true, Kind::empty, 0},
        {0, WidgetFamily::systemLarge, true, Kind::empty, 0},
        {1, WidgetFamily::systemLarge, true, Kind::comic, 1},
        {1, WidgetFamily::systemMedium, true, Kind::comic, 1},
        {2, WidgetFamily::systemMedium, true, Kind::multiple, 2},
        {2, WidgetFamily::systemSmall, true, Kind::comic, 1},
        {2, WidgetFamily::accessoryCircular, true, Kind::comic, 1},
        {2, WidgetFamily::systemLarge, false, Kind::comic, 1},
        {5, WidgetFamily::systemLarge, true, Kind::multiple, 4},
        {5, WidgetFamily::systemMedium, true, Kind::multiple, 4},
        {5, WidgetFamily::accessoryRectangular, true, Kind::comic, 1},
        {5, WidgetFamily::systemMedium, false, Kind::comic, 1},
    };
    for (const TimelineCase& c : cases) {
        writeComics(c.comics);
        m_lines.clear();
        ReadingNowWidgetConfigurationIntent intent;
        intent.showMultiple = c.showMultiple;
        intent.style = {WidgetStyle::classicFit};
        // The temporary provider lives until the end of this statement, and blockingWait returns
        // within it, so the provider outlasts the work it started.
        const auto timeline = Platform::blockingWait(provider().timeline(intent, TimelineProviderContext::forFamily(c.family)));
        const QString label = QStringLiteral("%1 comics, %2").arg(c.comics).arg(Platform::Widget::familyName(c.family));
        // Must stop the test on failure, since front() on an empty list is undefined.
        ASSERT_EQ(timeline.entries.size(), 1u) << label.toStdString();
        const ConfigurableEntry& entry = timeline.entries.front();
        EXPECT_EQ(entry.configuration.kind, c.kind) << label.toStdString();
        EXPECT_EQ(entry.configuration.comics.size(), c.shown) << label.toStdString();
        // The comics shown are the first ones saved, in the same order.
        for (std::size_t i = 0; i < c.shown; ++i) EXPECT_EQ(entry.configuration.comics[i].identifier, QString::number(i));
        EXPECT_EQ(entry.intent, intent);
        // The line counts the comics found, not those shown: it says 5 even where the entry holds
        // 4 or 1.
        EXPECT_EQ(m_lines, QStringList{QStringLiteral("📚 ConfigurableProvider: Found %1 comics").arg(c.comics)}) << label.toStdString();
        if (c.comics == 0) {
            // The minute is counted from the entry's own date, so the comparison is exact and does
            // not depend on when the test runs.
            EXPECT_EQ(timeline.policy, ReloadPolicy::after(entry.date.addSecs(60)));
        } else {
            EXPECT_EQ(timeline.policy, ReloadPolicy::never());
        }
    }
}

TEST_F(ProviderTest, an_unreadable_file_gives_the_error_line_and_a_retry_in_a_minute) {
    // Nothing has been saved in this test, so the container exists but holds no widget.json.
    const auto timeline = Platform::blockingWait(provider().timeline({}, TimelineProviderContext::forFamily(WidgetFamily::systemSmall)));
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::empty);
    EXPECT_EQ(timeline.policy, ReloadPolicy::after(timeline.entries.front().date.addSecs(60)));
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_TRUE(m_lines.front().startsWith(QStringLiteral("❌ ConfigurableProvider error: Error Domain=NSCocoaErrorDomain Code=260")))
        << m_lines.front().toStdString();
}

// A "widget.json" the system will not give names the file and the system's reason, whatever
// the fault: in the file, its link or its container. Read as root, a file without permissions
// reads, so that case is left out; a setting of the kernel that only takes writes refuses
// root as well, where the test can reach one.
TEST_F(ProviderTest, a_widget_json_the_system_will_not_give_is_named_with_the_reason) {
    const auto fifo = [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    // The content is valid JSON with no comics. If it were read after all, the entry would be
    // empty just the same, and only the printed line would tell the difference.
    const auto file = [](const QString& path) {
        QFile made(path);
        return made.open(QIODevice::WriteOnly) && made.write(R"({"comics":[]})") > 0;
    };
    // What `path` names for everyone; false when this machine or user cannot make it so.
    const auto linkTo = [](const QString& target) {
        // The target is captured by value because the returned function runs after linkTo has
        // ended. The check for existence gives false on a system that lacks the path.
        return [target](const QString& path) { return QFileInfo::exists(target) && QFile::link(target, path); };
    };
    const QString writeOnlySetting = QStringLiteral("/proc/sys/vm/drop_caches");
    const int settingOpens = ::open(QFile::encodeName(writeOnlySetting).constData(), O_RDONLY | O_CLOEXEC);
    // errno is saved at once, before another call can change it. It has a meaning only when the
    // open failed, so the case below tests settingOpens first.
    const int settingError = errno;
    if (settingOpens >= 0) ::close(settingOpens);
    struct Case {
        const char* name;
        std::function<bool(const QString& json)> makeJSON;
        // When this is set, makeJSON is not called: the fault lies in the container itself and
        // there is no place for a file.
        std::function<bool(const QString& container)> makeContainer;
        int posixError;
        qint64 code;
        bool everywhere = true; // else left out where it cannot be made
    };
    // The codes group the system's errors: ENOENT and ENOTDIR give 260, EACCES gives 257, and
    // ELOOP and EIO give 256. For the process's memory the open succeeds and the first read fails,
    // so that case covers a fault that comes after opening. The missing container is "made" by
    // doing nothing and returning true.
    const Case cases[] = {
        {"links that loop", [](const QString& json) { return QFile::link(json, json); }, {}, ELOOP, 256},
        {"a link to this process's memory", linkTo(QStringLiteral("/proc/self/mem")), {}, EIO, 256, false},
        {"a file without permissions",
         [&](const QString& json) { return ::geteuid() != 0 && file(json) && QFile::setPermissions(json, {}); }, {}, EACCES, 257, false},
        {"a setting that only takes writes",
         [&](const QString& json) { return settingOpens < 0 && settingError == EACCES && linkTo(writeOnlySetting)(json); }, {},
         EACCES, 257, false},
        {"a missing container", {}, [](const QString&) { return true; }, ENOENT, 260},
        {"a container that is a file", {}, file, ENOTDIR, 260},
        {"a container that is a FIFO", {}, fifo, ENOTDIR, 260},
    };
    int index = 0;
    QStringList leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A path of its own for each case, so nothing left by one case is in the way of the next.
        const QString container = m_dir.filePath(QString::number(index++));
        const QString json = QDir(container).filePath(QStringLiteral("widget.json"));
        const bool made = c.makeContainer ? c.makeContainer(container) : QDir().mkpath(container) && c.makeJSON(json);
        if (!made) {
            // A case marked as possible everywhere fails the test when it cannot be made; the
            // others are noted and passed over.
            EXPECT_FALSE(c.everywhere) << "could not be made";
            leftOut << QString::fromUtf8(c.name);
            continue;
        }
        WidgetShared::setContainerOverride(container);
        m_lines.clear();
        const auto timeline = Platform::blockingWait(provider().timeline({}, TimelineProviderContext::forFamily(WidgetFamily::systemSmall)));
        EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::empty);
        // The path and the reason go in with one two-argument call. Filled in one after the other,
        // a "%3" inside the path would be taken for a place to fill.
        const QString line = QStringLiteral("❌ ConfigurableProvider error: Error Domain=NSCocoaErrorDomain Code=%1 "
                                            "\"The file \u201c%2\u201d couldn\u2019t be read: %3.\"")
                                 .arg(c.code)
                                 .arg(json, QString::fromLocal8Bit(std::strerror(c.posixError)));
        // Joining the lines compares the whole output at once, so an extra or a missing line fails
        // as well.
        EXPECT_EQ(m_lines.join(QLatin1Char('\n')).toStdString(), line.toStdString());
    }
    if (!leftOut.isEmpty()) std::printf("left out here: %s\n", qPrintable(leftOut.join(QStringLiteral(", "))));
}

TEST_F(ProviderTest, snapshot_lines_and_entries) {
    struct Case { int comics; QStringList lines; Kind kind; };
    // A snapshot settles for the first comic even with 5 saved and a large family, where a
    // timeline can show four.
    const Case cases[] = {
        {0, {QStringLiteral("📸 Snapshot: Found 0 comics"), QStringLiteral("📸 Snapshot: Returning empty state")}, Kind::empty},
        {1, {QStringLiteral("📸 Snapshot: Found 1 comics"), QStringLiteral("📸 Snapshot: Using comic 'Comic 0'")}, Kind::comic},
        {5, {QStringLiteral("📸 Snapshot: Found 5 comics"), QStringLiteral("📸 Snapshot: Using comic 'Comic 0'")}, Kind::comic},
    };
    for (const Case& c : cases) {
        writeComics(c.comics);
        m_lines.clear();
        const auto entry = Platform::blockingWait(provider().snapshot({}, TimelineProviderContext::forFamily(WidgetFamily::systemLarge)));
        EXPECT_EQ(m_lines, c.lines);
        EXPECT_EQ(entry.configuration.kind, c.kind);
    }
    // With the file gone, the error line takes the place of the "Found" line, but the empty state
    // is still announced and returned.
    QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("widget.json")));
    m_lines.clear();
    const auto missing = Platform::blockingWait(provider().snapshot({}, TimelineProviderContext::forFamily(WidgetFamily::systemSmall)));
    EXPECT_EQ(missing.configuration.kind, Kind::empty);
    ASSERT_EQ(m_lines.size(), 2);
    EXPECT_TRUE(m_lines[0].startsWith(QStringLiteral("❌ Snapshot error: ")));
    EXPECT_EQ(m_lines[1], QStringLiteral("📸 Snapshot: Returning empty state"));
}

TEST_F(ProviderTest, placeholders_show_the_first_sample_without_reading) {
    // The container is empty here, so the comic can only be a built-in sample, and the lack of
    // printed lines agrees with that.
    const ConfigurableEntry entry = provider().placeholder(TimelineProviderContext::forFamily(WidgetFamily::systemSmall));
    EXPECT_EQ(entry.configuration.firstComic()->identifier, QStringLiteral("1"));
    EXPECT_EQ(entry.intent, ReadingNowWidgetConfigurationIntent{});
    EXPECT_TRUE(m_lines.isEmpty());
}

TEST_F(ProviderTest, legacy_provider_is_silent_and_never_shows_several) {
    const Provider legacy{WidgetShared::WidgetSynchronizer()};
    ReadingNowEntry snapshot;
    // The callback writes to a local variable that the next line reads, so the test relies on the
    // provider calling it before getSnapshot returns.
    legacy.getSnapshot(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](ReadingNowEntry e) { snapshot = e; });
    EXPECT_EQ(snapshot.configuration.firstComic()->identifier, QStringLiteral("2")); // sample 2 for large
    legacy.getSnapshot(TimelineProviderContext::forFamily(WidgetFamily::systemSmall), [&](ReadingNowEntry e) { snapshot = e; });
    EXPECT_EQ(snapshot.configuration.firstComic()->identifier, QStringLiteral("1"));

    Timeline<ReadingNowEntry> timeline;
    // No file has been saved yet. The legacy provider also answers with an empty entry and a later
    // reload, but without an error line.
    legacy.getTimeline(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](auto t) { timeline = t; });
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::empty);
    EXPECT_EQ(timeline.policy.kind(), ReloadPolicy::Kind::after);

    writeComics(5);
    // The same 5 comics and large family give the configurable provider four comics when its
    // intent allows several; here the entry holds a single one.
    legacy.getTimeline(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](auto t) { timeline = t; });
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::comic);
    EXPECT_EQ(timeline.policy, ReloadPolicy::never());
    EXPECT_TRUE(m_lines.isEmpty());
}

} // namespace
