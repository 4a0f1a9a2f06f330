#include <Platform/Web/ScrollGestures.h>

#include <utility>

namespace Platform::Web {

void ScrollGestures::call(const std::function<void()>& handler) {
    if (handler) {
        auto copy = handler; // the handler may replace itself
        copy();
    }
}

void ScrollGestures::pressed() {
    m_pressed = true;
    stopCoasting();
    m_lifted = false;
    m_liftTimer.stop();
}

void ScrollGestures::released(bool travelled) {
    m_pressed = false;
    if (m_phase == Phase::dragging && !m_wheeling) {
        endDrag();
        // The page was still as the finger went up, but a busy engine may show the drag's last
        // moves, and the fling they throw, only after that: a flick of its own, as below.
        travelled = travelled && m_phase == Phase::idle;
    }
    if (travelled && m_phase != Phase::dragging) {
        // The engine may show a quick flick only after the finger is up.
        m_lifted = true;
        m_liftTimer.start(flickRest, [this] { m_lifted = false; });
    }
}

void ScrollGestures::wheelTurned() {
    m_wheeling = true;
    stopCoasting();
    m_wheelTimer.start(wheelRest, [this] {
        m_wheeling = false;
        if (m_phase == Phase::dragging && !m_pressed) {
            // The engine animates each turn out: the page moves on a little after the wheel
            // rests, as a flicked page does after the finger is lifted.
            m_moving = true;
            endDrag();
        }
    });
}

void ScrollGestures::scrolled() {
    m_moving = true;
    m_movingTimer.start(scrollRest, [this] { m_moving = false; });
    if ((m_pressed || m_wheeling) && m_phase != Phase::dragging) {
        beginDrag();
        return;
    }
    if (m_lifted && m_phase != Phase::dragging) {
        // A flick the finger already finished: its drag begins and ends here, moving on.
        m_lifted = false;
        m_liftTimer.stop();
        beginDrag();
        endDrag();
        return;
    }
    if (m_coasting && m_phase == Phase::idle && !m_animating) {
        // The fling had only paused: it decelerates again.
        stopCoasting();
        m_phase = Phase::decelerating;
    }
    if (m_phase == Phase::decelerating || (m_phase == Phase::idle && m_animating)) {
        m_restTimer.start(scrollRest, [this] { rest(); });
    }
}

void ScrollGestures::animatedScrollStarted() {
    m_animating = true;
    stopCoasting();
    m_lifted = false; // what moves the page now is the program, not a flick
    m_liftTimer.stop();
    if (m_phase != Phase::dragging) {
        m_restTimer.start(scrollRest, [this] { rest(); });
    }
}

void ScrollGestures::programScrolled() {
    m_lifted = false;
    m_liftTimer.stop();
    stopCoasting();
}

void ScrollGestures::stopCoasting() {
    m_coasting = false;
    m_coastTimer.stop();
}

bool ScrollGestures::settled() {
    if (m_settleAsked || !settle) {
        return false;
    }
    m_settleAsked = true;
    auto copy = settle;
    return copy();
}

void ScrollGestures::beginDrag() {
    m_phase = Phase::dragging;
    m_settleAsked = false;
    m_restTimer.stop();
    call(willBeginDragging);
}

void ScrollGestures::endDrag() {
    // A drag that stops dead on a paging view still goes on to its whole page.
    const bool willDecelerate = m_moving || settled();
    m_phase = willDecelerate ? Phase::decelerating : Phase::idle;
    if (willDecelerate) {
        m_restTimer.start(scrollRest, [this] { rest(); });
    }
    if (didEndDragging) {
        auto copy = didEndDragging;
        copy(willDecelerate);
    }
}

void ScrollGestures::rest() {
    const bool decelerated = m_phase == Phase::decelerating;
    if (decelerated && settled()) {
        m_restTimer.start(scrollRest, [this] { rest(); });
        return;
    }
    const bool animated = std::exchange(m_animating, false);
    m_phase = Phase::idle;
    if (decelerated) {
        m_coasting = true;
        m_coastTimer.start(coastRest, [this] { m_coasting = false; });
        call(didEndDecelerating);
    }
    if (animated) {
        call(didEndScrollingAnimation);
    }
}

} // namespace Platform::Web
