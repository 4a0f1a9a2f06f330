/*
 * Keeps a stack of animation settings, duration and easing curve, for the main thread. `begin()`
 * and `commit()` push and pop entries; the setters write the top one and the getters read it. A
 * change made outside an explicit transaction lands in the bottom entry and lasts until a job on
 * the main queue resets it.
 */
#include <Platform/UI/CATransaction.h>

#include "MainQueue.h"

#include <QPointF>

#include <vector>

namespace Platform {

QEasingCurve easeInEaseOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

namespace {

struct Settings {
    double duration = CATransaction::defaultAnimationDuration;
    QEasingCurve curve = QEasingCurve::Linear;
};

// The implicit transaction sits at the bottom; explicit ones are pushed over it.
struct Transactions {
    std::vector<Settings> stack{Settings{}};
    bool implicitChanged = false;
};

Transactions& transactions() {
    static Transactions state;
    return state;
}

// Gives the entry to write. The flag limits the reset to one job, however many values change
// before it runs.
Settings& current() {
    Transactions& state = transactions();
    if (state.stack.size() == 1 && !state.implicitChanged) {
        // The implicit transaction ends with this turn of the main queue.
        state.implicitChanged = true;
        detail::postToMainQueue([] {
            Transactions& later = transactions();
            // Resets the front, not the back: an explicit transaction may be open when the job
            // runs and must keep its values.
            later.stack.front() = Settings{};
            later.implicitChanged = false;
        });
    }
    return state.stack.back();
}

} // namespace

void CATransaction::begin() {
    detail::assertMainThread();
    Transactions& state = transactions();
    // A nested transaction starts with the settings of the one around it.
    state.stack.push_back(state.stack.back());
}

void CATransaction::commit() {
    detail::assertMainThread();
    Transactions& state = transactions();
    // An unmatched commit is ignored: the bottom entry must stay, as the getters read `back()`
    // unchecked.
    if (state.stack.size() > 1) {
        state.stack.pop_back();
    }
}

double CATransaction::animationDuration() {
    return transactions().stack.back().duration;
}

void CATransaction::setAnimationDuration(double seconds) {
    detail::assertMainThread();
    current().duration = seconds;
}

QEasingCurve CATransaction::animationTimingFunction() {
    return transactions().stack.back().curve;
}

void CATransaction::setAnimationTimingFunction(QEasingCurve curve) {
    detail::assertMainThread();
    current().curve = curve;
}

} // namespace Platform
