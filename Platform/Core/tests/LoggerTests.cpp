/*
 * Checks that Logger formats its messages and sends them to a Qt logging category shared by name,
 * and that LogCapture records what passes while it is in scope. Debug output depends on state
 * outside the logger, namely the live captures and Qt's filter rules, so the tests scope their
 * captures and clear the rules they set.
 */
#include <Platform/LogCapture.h>
#include <Platform/Logger.h>

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Platform;

TEST(Logger, WritesToTheQtCategoryNamedAfterSubsystemAndCategory) {
    const Logger logger(QStringLiteral("Fundrel"), QStringLiteral("Sample"));
    EXPECT_EQ(logger.categoryName(), "Fundrel.Sample");
    // The second Logger is a temporary, so equal addresses show that the category belongs to the
    // name and not to the logger object.
    EXPECT_EQ(&logger.loggingCategory(), &Logger(QStringLiteral("Fundrel"), QStringLiteral("Sample")).loggingCategory())
        << "one category per name";

    LogCapture capture;
    logger.notice("Loaded %ld pages of %@", qint64(12), QStringLiteral("a.cbz"));
    logger.error("Failed: %d%%", 50);
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].level, LogLevel::Notice);
    EXPECT_EQ(entries[0].category, "Fundrel.Sample");
    EXPECT_EQ(entries[0].message, "Loaded 12 pages of a.cbz");
    EXPECT_EQ(entries[1].level, LogLevel::Error);
    EXPECT_EQ(entries[1].message, "Failed: 50%");
}

TEST(Logger, DebugIsOffByDefaultAndOnWhileACaptureAsksForIt) {
    const Logger logger(QStringLiteral("PlatformTests"), QStringLiteral("Debugging"));
    {
        LogCapture capture;
        EXPECT_FALSE(logger.isDebugEnabled());
        logger.debug("hidden %d", 1);
        EXPECT_TRUE(capture.entries().isEmpty());
    }
    {
        LogCapture capture(LogCapture::DebugLevel::Enabled);
        EXPECT_TRUE(logger.isDebugEnabled());
        logger.debug("shown %d", 2);
        EXPECT_EQ(capture.messages(QStringLiteral("PlatformTests.Debugging")), QStringList{"shown 2"});
    }
    // With the enabling capture gone, debug is off again for the same logger.
    EXPECT_FALSE(logger.isDebugEnabled());
}

TEST(Logger, RulesFilterTheCategories) {
    const Logger logger(QStringLiteral("PlatformTests"), QStringLiteral("Ruled"));
    QLoggingCategory::setFilterRules(QStringLiteral("PlatformTests.Ruled.debug=true\nPlatformTests.Ruled.info=false"));
    EXPECT_TRUE(logger.isDebugEnabled());
    // Notice has no rule of its own here: the info=false rule is what switches it off.
    EXPECT_FALSE(logger.isEnabled(LogLevel::Notice));
    // Filter rules are process-wide, so they are cleared to keep them from reaching later tests.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(logger.isDebugEnabled());
    EXPECT_TRUE(logger.isEnabled(LogLevel::Notice));
}

TEST(LogCapture, CapturesEntriesFromEveryThreadInNestedCaptures) {
    LogCapture outer;
    const Logger logger(QStringLiteral("PlatformTests"), QStringLiteral("Threads"));
    {
        LogCapture inner;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 50; ++i) {
                    logger.info("thread %d entry %d", t, i);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        // All threads are joined first, so the count is final: 4 threads times 50 entries.
        EXPECT_EQ(inner.entries().size(), 200);
    }
    logger.info("after");
    // The outer capture saw the same 200 entries plus "after": an inner capture copies entries and
    // does not take them away.
    EXPECT_EQ(outer.entries().size(), 201);
    EXPECT_EQ(outer.entries().last().message, "after");
}
