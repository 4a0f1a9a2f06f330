#include <Lumetta/Providers.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <WidgetShared/AppGroup.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace Lumetta;
using Platform::Widget::ReloadPolicy;
using Platform::Widget::WidgetFamily;
using Kind = ReadingNowEntry::Configuration::Kind;

namespace {

class ProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetShared::setContainerOverride(m_dir.path());
        setOutputSink([this](const QString& line) { m_lines << line; });
    }
    void TearDown() override {
        setOutputSink({});
        WidgetShared::setContainerOverride(std::nullopt);
    }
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
    QStringList m_lines;
};

struct TimelineCase {
    int comics;
    WidgetFamily family;
    bool showMultiple;
    Kind kind;
    std::size_t shown;
};

TEST_F(ProviderTest, timeline_entries_for_each_count_and_family) {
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
        const auto timeline = Platform::blockingWait(provider().timeline(intent, TimelineProviderContext::forFamily(c.family)));
        const QString label = QStringLiteral("%1 comics, %2").arg(c.comics).arg(Platform::Widget::familyName(c.family));
        ASSERT_EQ(timeline.entries.size(), 1u) << label.toStdString();
        const ConfigurableEntry& entry = timeline.entries.front();
        EXPECT_EQ(entry.configuration.kind, c.kind) << label.toStdString();
        EXPECT_EQ(entry.configuration.comics.size(), c.shown) << label.toStdString();
        for (std::size_t i = 0; i < c.shown; ++i) EXPECT_EQ(entry.configuration.comics[i].identifier, QString::number(i));
        EXPECT_EQ(entry.intent, intent);
        EXPECT_EQ(m_lines, QStringList{QStringLiteral("📚 ConfigurableProvider: Found %1 comics").arg(c.comics)}) << label.toStdString();
        if (c.comics == 0) {
            EXPECT_EQ(timeline.policy, ReloadPolicy::after(entry.date.addSecs(60)));
        } else {
            EXPECT_EQ(timeline.policy, ReloadPolicy::never());
        }
    }
}

TEST_F(ProviderTest, an_unreadable_file_gives_the_error_line_and_a_retry_in_a_minute) {
    const auto timeline = Platform::blockingWait(provider().timeline({}, TimelineProviderContext::forFamily(WidgetFamily::systemSmall)));
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::empty);
    EXPECT_EQ(timeline.policy, ReloadPolicy::after(timeline.entries.front().date.addSecs(60)));
    ASSERT_EQ(m_lines.size(), 1);
    EXPECT_TRUE(m_lines.front().startsWith(QStringLiteral("❌ ConfigurableProvider error: Error Domain=NSCocoaErrorDomain Code=260")))
        << m_lines.front().toStdString();
}

TEST_F(ProviderTest, snapshot_lines_and_entries) {
    struct Case { int comics; QStringList lines; Kind kind; };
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
    QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("widget.json")));
    m_lines.clear();
    const auto missing = Platform::blockingWait(provider().snapshot({}, TimelineProviderContext::forFamily(WidgetFamily::systemSmall)));
    EXPECT_EQ(missing.configuration.kind, Kind::empty);
    ASSERT_EQ(m_lines.size(), 2);
    EXPECT_TRUE(m_lines[0].startsWith(QStringLiteral("❌ Snapshot error: ")));
    EXPECT_EQ(m_lines[1], QStringLiteral("📸 Snapshot: Returning empty state"));
}

TEST_F(ProviderTest, placeholders_show_the_first_sample_without_reading) {
    const ConfigurableEntry entry = provider().placeholder(TimelineProviderContext::forFamily(WidgetFamily::systemSmall));
    EXPECT_EQ(entry.configuration.firstComic()->identifier, QStringLiteral("1"));
    EXPECT_EQ(entry.intent, ReadingNowWidgetConfigurationIntent{});
    EXPECT_TRUE(m_lines.isEmpty());
}

TEST_F(ProviderTest, legacy_provider_is_silent_and_never_shows_several) {
    const Provider legacy{WidgetShared::WidgetSynchronizer()};
    ReadingNowEntry snapshot;
    legacy.getSnapshot(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](ReadingNowEntry e) { snapshot = e; });
    EXPECT_EQ(snapshot.configuration.firstComic()->identifier, QStringLiteral("2")); // sample 2 for large
    legacy.getSnapshot(TimelineProviderContext::forFamily(WidgetFamily::systemSmall), [&](ReadingNowEntry e) { snapshot = e; });
    EXPECT_EQ(snapshot.configuration.firstComic()->identifier, QStringLiteral("1"));

    Timeline<ReadingNowEntry> timeline;
    legacy.getTimeline(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](auto t) { timeline = t; });
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::empty);
    EXPECT_EQ(timeline.policy.kind(), ReloadPolicy::Kind::after);

    writeComics(5);
    legacy.getTimeline(TimelineProviderContext::forFamily(WidgetFamily::systemLarge), [&](auto t) { timeline = t; });
    EXPECT_EQ(timeline.entries.front().configuration.kind, Kind::comic);
    EXPECT_EQ(timeline.policy, ReloadPolicy::never());
    EXPECT_TRUE(m_lines.isEmpty());
}

} // namespace
