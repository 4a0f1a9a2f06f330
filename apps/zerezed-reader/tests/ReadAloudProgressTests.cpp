#include "ReadAloudProgress.h"

#include <Platform/Concurrency/TestClock.h>

#include <gtest/gtest.h>

using namespace host;
using namespace std::chrono_literals;

TEST(ReadAloudProgress, TheFragmentIdOfBothFormsOfTheCurrentFragment) {
    const struct {
        const char* fragment;
        const char* id;
    } cases[] = {
        {"#c01h01", "c01h01"},                     // the clip a reading starts at
        {"chapter_001.xhtml#c01w00001", "c01w00001"}, // the clips after it
        {"text/ch.xhtml#a", "a"},
        {"c01h01", "c01h01"},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(fragmentId(QString::fromUtf8(testCase.fragment)).toStdString(), testCase.id) << testCase.fragment;
    }
}

// Each step: the time that passes, then what the host sees of the player.
struct Step {
    std::chrono::milliseconds after;
    ReadingProgress seen;
};

struct StallCase {
    const char* name;
    std::vector<Step> steps;
    bool stalled;
};

TEST(ReadAloudProgress, OnlyAReadingThatGoesNowhereStalls) {
    const auto at = [](double seconds) { return std::optional<double>(seconds); };
    const StallCase cases[] = {
        // A 34-second clip: no new clip for longer than the limit, but its recording moves.
        {"long clip",
         {{0ms, {1, at(0), false}}, {10s, {1, at(10), false}}, {20s, {1, at(30), false}}, {6s, {2, at(34), false}},
          {29s, {2, at(63), false}}},
         false},
        // Sentences of one chapter: their text repeats, each one begins anew.
        {"sentences", {{0ms, {1, {}, true}}, {25s, {2, {}, true}}, {25s, {3, {}, true}}, {25s, {3, {}, false}}}, false},
        // One sentence spoken for longer than the limit.
        {"long sentence", {{0ms, {1, {}, true}}, {20s, {1, {}, true}}, {20s, {1, {}, true}}, {20s, {1, {}, true}}}, false},
        // A clip that cannot play: nothing moves.
        {"unreadable clip", {{0ms, {1, at(5), false}}, {10s, {1, at(5), false}}, {20s, {1, at(5), false}}}, true},
        // Speech waiting for a page that never hands out its sentences.
        {"silent page", {{0ms, {3, {}, false}}, {15s, {3, {}, false}}, {15s, {3, {}, false}}}, true},
        // Nothing ever begins.
        {"never started", {{0ms, {0, {}, false}}, {30s, {0, {}, false}}}, true},
    };
    for (const StallCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Platform::Testing::TestClock clock;
        bool stalled = false;
        StallGuard guard(30s, [&stalled] { stalled = true; });
        for (const Step& step : testCase.steps) {
            clock.advance(step.after);
            if (!stalled) {
                guard.observe(step.seen);
            }
        }
        clock.advance(1ms);
        EXPECT_EQ(stalled, testCase.stalled);
    }
}

TEST(ReadAloudProgress, AStallIsToldOnceTheLimitHasPassedSinceTheLastProgress) {
    Platform::Testing::TestClock clock;
    int stalls = 0;
    StallGuard guard(30s, [&stalls] { ++stalls; });
    guard.observe({1, 2.0, false});
    clock.advance(20s);
    guard.observe({1, 2.5, false}); // moved: the wait starts again
    clock.advance(20s);
    guard.observe({1, 2.5, false}); // no move: the wait goes on
    clock.advance(9999ms);
    EXPECT_EQ(stalls, 0);
    clock.advance(1ms);
    EXPECT_EQ(stalls, 1);
    guard.observe({1, 2.5, false});
    clock.advance(60s);
    EXPECT_EQ(stalls, 1) << "told once";
}
