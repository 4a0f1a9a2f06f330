#pragma once

#include <Platform/Concurrency/Timer.h>

#include <chrono>
#include <functional>

namespace Platform::Web {

/// How a person moves a page, told the way a touch scroll view tells it: a drag begins, the
/// drag ends (and whether the page goes on moving after it), the page comes to rest after
/// that; and a scroll the program asked for comes to rest.
///
/// Fed by the web view with the input it receives and the page's scroll position changes.
/// A drag begins when the page moves while a button or finger is down, or while the wheel
/// turns (the desktop's drags: a pointer held down, a wheel or touchpad turn, a touch with
/// its fling). It ends when the button or finger is lifted, or once the wheel has rested for
/// `wheelRest`; the page "will decelerate" when it still moved within `scrollRest` before
/// that (a wheel turn always ends moving: the engine animates each turn out), and it has
/// come to rest once it has not moved for `scrollRest`. A quick flick can reach the engine
/// whole before the page shows any of it: when the page starts moving within `flickRest` of
/// a finger that travelled over it being lifted, that movement is the flick's drag, ended at
/// once and decelerating (so is the fling a busy engine shows only after the finger left a
/// drag it had shown still). A fling can also pause for longer than `scrollRest` on a busy
/// machine and then go on: when the page moves by itself within `coastRest` of a
/// deceleration's end, the deceleration resumes and its end is told again once the page
/// rests, so that whoever read the position at the first end reads it again. Rests are judged
/// on `Platform::Clock`, so a test clock drives them. Main thread.
class ScrollGestures {
public:
    static constexpr std::chrono::milliseconds wheelRest{150};
    static constexpr std::chrono::milliseconds scrollRest{120};
    static constexpr std::chrono::milliseconds flickRest{1000};
    static constexpr std::chrono::milliseconds coastRest{800};

    std::function<void()> willBeginDragging;
    std::function<void(bool willDecelerate)> didEndDragging;
    std::function<void()> didEndDecelerating;
    std::function<void()> didEndScrollingAnimation;
    /// Asked once as a drag's movement ends: true when it moved the page on (a paging view
    /// going to a whole page), whose rest then ends the deceleration.
    std::function<bool()> settle;

    /// A mouse button or a finger went down on the page, or came up (or the touch was
    /// cancelled); `travelled` when the finger moved over the page on the way (a swipe, not a
    /// tap), so that the engine may still show its flick.
    void pressed();
    void released(bool travelled = false);
    /// The wheel (or a touchpad) turned over the page.
    void wheelTurned();
    /// The page's scroll position changed.
    void scrolled();
    /// The program asked for an animated scroll: its end is told once the page rests.
    void animatedScrollStarted();
    /// The program put the page somewhere at once: the page's next move is no fling's.
    void programScrolled();

    bool isDragging() const { return m_phase == Phase::dragging; }
    bool isDecelerating() const { return m_phase == Phase::decelerating; }

private:
    enum class Phase { idle, dragging, decelerating };
    void beginDrag();
    void endDrag();
    void rest();
    bool settled();
    void stopCoasting();
    void call(const std::function<void()>& handler);

    Phase m_phase = Phase::idle;
    bool m_pressed = false;
    bool m_wheeling = false;
    bool m_lifted = false; // a swiping finger went up less than `flickRest` ago; the page has not moved since
    bool m_animating = false;
    bool m_moving = false; // moved within the last `scrollRest`
    bool m_settleAsked = false;
    bool m_coasting = false; // a deceleration ended less than `coastRest` ago; nothing else moved the page since
    Platform::Timer m_wheelTimer;
    Platform::Timer m_liftTimer;
    Platform::Timer m_movingTimer;
    Platform::Timer m_restTimer;
    Platform::Timer m_coastTimer;
};

} // namespace Platform::Web
