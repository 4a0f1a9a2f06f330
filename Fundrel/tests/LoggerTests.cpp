/*
 * These tests cover how the logger derives its subsystem, when it writes a duration and which
 * clock it measures with. Log output is collected by a LogCapture that is alive while the logger
 * runs, then compared as whole messages. The duration clock is shared by all loggers, so a test
 * that replaces it keeps the old one and puts it back. The async forms are driven with
 * blockingWait, and the last test runs several threads to exercise the clock's lifetime.
 */
#include <Fundrel/Logger.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/LogCapture.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using Fundrel::Logger;

// Without a slash the whole ID is the subsystem, and with a leading slash nothing precedes it, so
// the subsystem is empty.
TEST(Logger, SubsystemIsTheFileIDBeforeItsFirstSlash) {
    const struct {
        const char* fileID;
        const char* subsystem;
    } cases[] = {
        {"ComicPageExtraction/ComicPageExtractor.cpp", "ComicPageExtraction"},
        {"A/B/C", "A"},
        {"Fundrel", "Fundrel"},
        {"/Leading", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const Logger logger(QString::fromUtf8(c.fileID), "Category");
        EXPECT_EQ(logger.subsystem(), QString::fromUtf8(c.subsystem)) << c.fileID;
        EXPECT_EQ(logger.category(), "Category");
    }
}

TEST(Logger, LogsADurationAtDebugLevelWithItsWording) {
    // Debug entries have to be enabled explicitly; a default capture leaves them off, as the next
    // test relies on.
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    const Logger logger("Fundrel/LoggerTests.cpp", "Timing");
    logger.logDuration("parse", 1.5);
    ASSERT_EQ(capture.entries().size(), 1);
    const auto entry = capture.entries().first();
    EXPECT_EQ(entry.level, Platform::LogLevel::Debug);
    // The captured category joins subsystem and category with a dot, which is also the key for
    // messages() further down.
    EXPECT_EQ(entry.category, "Fundrel.Timing");
    EXPECT_EQ(entry.message, "Log Duration - parse executed in 1.500000 seconds");
}

// Covers both overloads, the one given a number and the one that times a block: with debug off
// neither leaves an entry.
TEST(Logger, WritesNoDurationWhenDebugIsDisabled) {
    Platform::LogCapture capture;
    const Logger logger("Fundrel/LoggerTests.cpp", "Quiet");
    ASSERT_FALSE(logger.isDebugEnabled());
    logger.logDuration("parse", 1.5);
    logger.logDuration("block", [] {});
    EXPECT_TRUE(capture.entries().isEmpty());
}

TEST(Logger, TimedBlocksNeverLogANegativeDuration) {
    // A clock set back by two seconds while the block runs.
    double now = 100.0;
    // The clock refers to the local variable above, so it must be replaced again before this test
    // returns.
    const auto previous = Logger::setDurationClock([&now] { return now; });
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    const Logger logger("Fundrel/LoggerTests.cpp", "Timing");
    bool ran = false;
    logger.logDuration("sync", [&] {
        ran = true;
        // The clock goes from 100 to 98, a difference of -2, which is logged as its magnitude,
        // 2.000000.
        now -= 2.0;
    });
    EXPECT_TRUE(ran);
    // A coroutine lambda reads its captures from the lambda object, so the block is a named
    // variable that outlives the wait below. It moves the clock from 98 to 97.75, giving 0.25.
    auto block = [&now]() -> Platform::Async<void> {
        now -= 0.25;
        co_return;
    };
    Platform::blockingWait(logger.logDuration("async", block));
    Logger::setDurationClock(previous);
    EXPECT_EQ(capture.messages("Fundrel.Timing"),
              (QStringList{"Log Duration - sync executed in 2.000000 seconds",
                           "Log Duration - async executed in 0.250000 seconds"}));
}

// The timing is started from a detached task, yet the block has to find itself on the main thread.
// Time moves only when the test advances its clock, so the logged duration is exact and no real
// waiting is involved.
TEST(Logger, AsyncFormTimesOnTheMainActor) {
    Platform::Testing::TestClock clock;
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    const Logger logger("Fundrel/LoggerTests.cpp", "Timing");
    // Shared ownership keeps the flag valid for the copies of the block that travel into the task.
    auto onMain = std::make_shared<bool>(false);
    auto block = [onMain]() -> Platform::Async<void> {
        *onMain = Platform::MainExecutor::isMainThread();
        co_await Platform::sleepFor(std::chrono::milliseconds(2));
    };
    auto timed = Platform::Task<void>::detached([logger, block] { return logger.logDuration("wait", block); });
    // The sleep has to be registered before time is advanced; otherwise it would start after the
    // jump and wait for an advance that never comes.
    ASSERT_TRUE(Platform::Testing::eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(std::chrono::milliseconds(2));
    Platform::blockingWait(timed);
    EXPECT_TRUE(*onMain);
    EXPECT_EQ(capture.messages("Fundrel.Timing"), QStringList{"Log Duration - wait executed in 0.002000 seconds"});
}

// One thread swaps the clock while others time blocks with it: each timing keeps a clock
// alive until it ends. (A swap that destroyed the clock in use was a use after free.)
TEST(Logger, TheDurationClockCanBeSwappedWhileOthersTime) {
    // There is nothing to compare at the end: the test passes when all threads finish without a
    // crash, and a memory or thread sanitizer makes it stricter.
    const Logger logger("Fundrel/LoggerTests.cpp", "Swapped");
    std::atomic<bool> done = false;
    std::vector<std::thread> timers;
    for (int t = 0; t < 3; ++t) {
        timers.emplace_back([&] {
            while (!done) {
                logger.logDuration("block", [] {});
            }
        });
    }
    // Installing an empty clock is how the current one is obtained for the restore. The timers are
    // already running and may meet the empty clock, so it has to be tolerated.
    const Logger::Clock previous = Logger::setDurationClock({});
    for (int i = 0; i < 20000; ++i) {
        // Captures big enough to live on the heap, so a clock destroyed in use shows.
        Logger::setDurationClock([tag = std::make_shared<std::array<double, 8>>(), i] { return (*tag)[0] + i; });
    }
    // The timer threads loop until they see this, so it must come before the joins. They hold
    // references to locals, and destroying a joinable std::thread terminates the process.
    done = true;
    for (auto& thread : timers) {
        thread.join();
    }
    Logger::setDurationClock(previous);
}
