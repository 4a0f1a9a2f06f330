#include <Platform/Web/ScrollGestures.h>

#include <Platform/Concurrency/TestClock.h>

#include <gtest/gtest.h>

#include <QStringList>

using Platform::Web::ScrollGestures;
using namespace std::chrono_literals;

namespace {

// What a person does over a page and what the page does, one step each: "press", "release",
// "lift" (a finger that swiped over the page goes up), "wheel", "scroll" (the page moved),
// "animate" (the program asked for an animated scroll), "jump" (the program put the page
// somewhere at once), "pause" (a short while: longer than the page's rest, shorter than a
// fling's pause), "rest" (a while with nothing). What the gestures tell, in order: "begin", "end" or
// "end moving" (a drag's end, without or with deceleration), "decelerated", "animated".
struct Case {
    const char* name;
    QStringList steps;
    QStringList told;
    bool settles = false; // a paging view that goes on to a whole page once
};

class ScrollGesturesTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScrollGesturesTest, TellsWhatATouchScrollViewTells) {
    Platform::Testing::TestClock clock;
    ScrollGestures gestures;
    QStringList told;
    bool settleLeft = GetParam().settles;
    gestures.willBeginDragging = [&] { told << QStringLiteral("begin"); };
    gestures.didEndDragging = [&](bool moving) { told << (moving ? QStringLiteral("end moving") : QStringLiteral("end")); };
    gestures.didEndDecelerating = [&] { told << QStringLiteral("decelerated"); };
    gestures.didEndScrollingAnimation = [&] { told << QStringLiteral("animated"); };
    gestures.settle = [&] {
        if (!std::exchange(settleLeft, false)) {
            return false;
        }
        gestures.scrolled(); // the page goes on to its whole page
        return true;
    };
    for (const QString& step : GetParam().steps) {
        if (step == QLatin1String("press")) {
            gestures.pressed();
        } else if (step == QLatin1String("release")) {
            gestures.released();
        } else if (step == QLatin1String("lift")) {
            gestures.released(true);
        } else if (step == QLatin1String("wheel")) {
            gestures.wheelTurned();
        } else if (step == QLatin1String("scroll")) {
            gestures.scrolled();
            clock.advance(20ms);
        } else if (step == QLatin1String("animate")) {
            gestures.animatedScrollStarted();
        } else if (step == QLatin1String("jump")) {
            gestures.programScrolled();
        } else if (step == QLatin1String("pause")) {
            clock.advance(300ms);
        } else if (step == QLatin1String("rest")) {
            clock.advance(1s);
        }
    }
    EXPECT_EQ(told, GetParam().told);
    EXPECT_FALSE(gestures.isDragging());
    EXPECT_FALSE(gestures.isDecelerating());
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, ScrollGesturesTest,
    ::testing::Values(
        Case{"AWheelTurnThatMovesThePageIsADragThatDecelerates",
             {"wheel", "scroll", "wheel", "scroll", "rest"},
             {"begin", "end moving", "decelerated"}},
        Case{"AWheelTurnAtAnEndIsNoDrag", {"wheel", "wheel", "rest"}, {}},
        Case{"APointerLiftedWhileThePageMovesDecelerates",
             {"press", "scroll", "scroll", "release", "scroll", "rest"},
             {"begin", "end moving", "decelerated"}},
        Case{"APointerLiftedOnAStillPageEndsTheDragThere",
             {"press", "scroll", "rest", "release", "rest"},
             {"begin", "end"}},
        Case{"APressThatMovesNothingIsNoDrag", {"press", "release", "rest"}, {}},
        Case{"AFlickThePageShowsOnlyOnceTheFingerIsUpIsADragThatDecelerates",
             {"press", "lift", "scroll", "scroll", "rest"},
             {"begin", "end moving", "decelerated"}},
        Case{"AFlickAfterADragThatStoppedIsADragOfItsOwn",
             {"press", "scroll", "rest", "release", "press", "lift", "scroll", "rest"},
             {"begin", "end", "begin", "end moving", "decelerated"}},
        Case{"AFlingShownOnlyAfterTheFingerLeftAStillDragIsADragOfItsOwn",
             {"press", "scroll", "pause", "lift", "scroll", "scroll", "rest"},
             {"begin", "end", "begin", "end moving", "decelerated"}},
        Case{"APageThatMovesAfterATapIsNoDrag", {"press", "release", "scroll", "rest"}, {}},
        Case{"APageThatMovesLongAfterASwipeIsNoDrag", {"press", "lift", "rest", "scroll", "rest"}, {}},
        Case{"AProgramsScrollAfterASwipeIsNoDrag", {"press", "lift", "animate", "scroll", "rest"}, {"animated"}},
        Case{"AStillDragOnAPagingViewGoesOnToItsPage",
             {"press", "scroll", "rest", "release", "rest"},
             {"begin", "end moving", "decelerated"},
             true},
        Case{"AnAnimatedScrollTellsItsEndOnceThePageRests", {"animate", "scroll", "rest"}, {"animated"}},
        Case{"APageMovedByItselfTellsNothing", {"scroll", "rest"}, {}},
        Case{"AFlingThatPausesAndGoesOnTellsItsEndAgain",
             {"press", "scroll", "release", "scroll", "pause", "scroll", "scroll", "rest"},
             {"begin", "end moving", "decelerated", "decelerated"}},
        Case{"APageTheProgramMovedAfterAFlingIsNoFling",
             {"press", "scroll", "release", "scroll", "pause", "jump", "scroll", "rest"},
             {"begin", "end moving", "decelerated"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
