/*
 * Sends mouse events to small widgets and checks the tap recognizer that fails by itself, the tap
 * helper for views, and the hiding of the pointer. The recognizer tests press, move a test clock
 * and then release, so the outcome depends on the time between the two events and not on the speed
 * of the machine. They read the result from the recognizer's state, its target and its log
 * messages. The cursor test works on state that the whole application shares, so it starts from an
 * empty cursor stack and leaves it empty.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/AutoFailTapGestureRecognizer.h>
#include <Utilities/Cursor.h>
#include <Utilities/TapGesture.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/LogCapture.h>
#include <Platform/UI/UIGestureRecognizer.h>

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <limits>

using namespace Utilities;
using State = Platform::UIGestureRecognizer::State;
using namespace std::chrono_literals;

namespace {
// Log messages are filtered by this category, so it has to match the one the recognizer logs
// under, letter for letter.
const QString tapCategory = QStringLiteral("Utilities.UIShortTapGestureRecognizer");
}

TEST(AutoFailTapGestureRecognizer, FailsItselfWhenItsIntervalHasPassed) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<double> interval;
        State afterPress;
        bool recognizedOnRelease;
        QStringList log;
    };
    // A missing or infinite interval sets no limit. Zero, negative and NaN fail during the press
    // itself, and a finite positive interval alone starts a timer. The logged seconds have six
    // decimals, so 0.3 appears as 0.300000.
    for (const Case& c : {
             Case{"absent", std::nullopt, State::possible, true, {}},
             Case{"infinite", infinity, State::possible, true, {}},
             Case{"zero", 0.0, State::failed, false, {"[TapDelay] Gesture immediately failed"}},
             Case{"negative", -1.0, State::failed, false, {"[TapDelay] Gesture immediately failed"}},
             Case{"not a number", nan, State::failed, false, {"[TapDelay] Gesture immediately failed"}},
             Case{"0.3 s", 0.3, State::possible, false, {"[TapDelay] Gesture failed after 0.300000 seconds"}},
         }) {
        // Clock, log and view are new for each case, so timers and messages of one case cannot be
        // counted in the next.
        Platform::Testing::TestClock clock;
        Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
        QWidget view;
        view.resize(100, 100);
        auto* recognizer = new AutoFailTapGestureRecognizer;
        bool recognized = false;
        // Tells a recognized tap from the other states a target may be called with.
        recognizer->addTarget([&recognized](Platform::UIGestureRecognizer& r) { recognized = r.state() == State::ended; });
        recognizer->automaticFailureInterval = c.interval;
        Platform::addGestureRecognizer(&view, recognizer);
        UtilitiesUITest::sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 50));
        EXPECT_EQ(recognizer->state(), c.afterPress) << c.name;
        // NaN > 0 is false and infinity is not finite, so of the six cases just 0.3 takes the
        // timer branch.
        const bool delayed = c.interval && *c.interval > 0 && std::isfinite(*c.interval);
        if (delayed) {
            // The timer is not set up by the time the press returns for certain, and advancing the
            // clock before it exists would miss it.
            ASSERT_TRUE(Platform::Testing::eventually([&] { return clock.pendingTimers() == 1; })) << c.name;
            // 299 ms and then 1 ms more put the check on both sides of the 300 ms limit.
            clock.advance(299ms);
            EXPECT_EQ(recognizer->state(), State::possible) << c.name << ": not yet";
            clock.advance(1ms);
        } else {
            EXPECT_EQ(clock.pendingTimers(), 0u) << c.name << ": no timer";
            // Even an hour between press and release leaves the tap valid when there is no limit.
            clock.advance(1h);
        }
        // Lets a failure posted by the timer arrive before the release, which could otherwise
        // still be taken as a tap.
        UtilitiesUITest::runMainQueue();
        UtilitiesUITest::sendMouse(&view, QEvent::MouseButtonRelease, QPointF(50, 50));
        EXPECT_EQ(recognized, c.recognizedOnRelease) << c.name;
        EXPECT_EQ(log.messages(tapCategory), c.log) << c.name;
    }
}

TEST(AutoFailTapGestureRecognizer, ARecognizedTapIsNotFailedLater) {
    Platform::Testing::TestClock clock;
    Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
    QWidget view;
    view.resize(100, 100);
    auto* recognizer = new AutoFailTapGestureRecognizer;
    // Changes only when the target is called, so ended also proves that the call came.
    State seen = State::possible;
    recognizer->addTarget([&seen](Platform::UIGestureRecognizer& r) { seen = r.state(); });
    recognizer->automaticFailureInterval = 0.3;
    Platform::addGestureRecognizer(&view, recognizer);
    UtilitiesUITest::sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 50));
    ASSERT_TRUE(Platform::Testing::eventually([&] { return clock.pendingTimers() == 1; }));
    UtilitiesUITest::sendMouse(&view, QEvent::MouseButtonRelease, QPointF(50, 50));
    EXPECT_EQ(seen, State::ended);
    clock.advance(300ms);
    EXPECT_EQ(seen, State::ended);
    // A failure at 300 ms would have left a message here, as in the 0.3 s case above.
    EXPECT_TRUE(log.messages(tapCategory).isEmpty());
}

TEST(AutoFailTapGestureRecognizer, ATimerWhoseRecognizerIsGoneDoesNothing) {
    Platform::Testing::TestClock clock;
    {
        // The view goes out of scope, and its recognizer with it, while the timer is pending; the
        // clock is declared outside so that it can still fire that timer.
        QWidget view;
        view.resize(100, 100);
        auto* recognizer = new AutoFailTapGestureRecognizer;
        recognizer->automaticFailureInterval = 0.3;
        Platform::addGestureRecognizer(&view, recognizer);
        UtilitiesUITest::sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 50));
        ASSERT_TRUE(Platform::Testing::eventually([&] { return clock.pendingTimers() == 1; }));
    }
    clock.advance(1s); // must not touch the destroyed recognizer
    SUCCEED();
}

TEST(TapGesture, OneRecognizerOfItsOwnRunsTheLatestAction) {
    QWidget view;
    view.resize(100, 100);
    // With this attribute Qt passes mouse events by the widget. It is set beforehand to show that
    // adding a tap gesture clears it.
    view.setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QStringList taps;
    EXPECT_EQ(addTapGesture(&view, 1, 1, [&taps] { taps << "first"; }), &view);
    // A second call with the same counts replaces the action and adds no recognizer; otherwise one
    // click would run both.
    addTapGesture(&view, 1, 1, [&taps] { taps << "second"; });
    EXPECT_EQ(Platform::gestureRecognizers(&view).size(), 1u);
    EXPECT_FALSE(view.testAttribute(Qt::WA_TransparentForMouseEvents)) << "the view takes touches";
    UtilitiesUITest::click(&view, QPointF(50, 50));
    EXPECT_EQ(taps, QStringList{"second"});
}

TEST(Cursor, HidingAndShowingStayBalanced) {
    // Qt keeps override cursors on one stack for the application and returns nullptr when it is
    // empty, so a cursor left by another test would upset the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Cursor::isHidden());
    Cursor::setHidden(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "showing a shown pointer pops nothing";
    Cursor::setHidden(true);
    // The second hide must not push again, or the single show below would leave a cursor on the
    // stack.
    Cursor::setHidden(true);
    EXPECT_TRUE(Cursor::isHidden());
    Cursor::setHidden(false);
    EXPECT_FALSE(Cursor::isHidden());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one push, one pop";

    // Someone else's cursor on top: ours is not current, so the pointer counts as shown.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_FALSE(Cursor::isHidden());
    // Must not pop the wait cursor, which was pushed by someone else.
    Cursor::setHidden(false);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // Takes the wait cursor off, so that the stack is empty for later tests.
    QGuiApplication::restoreOverrideCursor();
}
