/*
 * Recognizes taps, long presses, pans, hovers and pinches by watching a view's events through a Qt
 * event filter. Each recognizer's handle method advances a shared state machine through setState,
 * which runs the actions and, after a final state, posts a reset to the event loop. Until that
 * reset has run, the final state remains readable; long press and pan also refuse a new press
 * while it lasts. The view a recognizer is added to becomes its parent and so its owner.
 */
#include <Platform/UI/UIGestureRecognizer.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTimer>

#include <cmath>

namespace Platform {

namespace {
// Distance at which a tap fails and a pan begins. The comparison is strict: a move of (6, 8)
// measures exactly 10 and does neither.
constexpr double hysteresis = 10;

QPointF mapped(QPointF point, const QWidget* from, const QWidget* to) {
    if (!from || !to || from == to) {
        return point;
    }
    // The route through global coordinates starts from a rounded point, so fractions are lost when
    // the widgets differ.
    return QPointF(to->mapFromGlobal(from->mapToGlobal(point.toPoint())));
}
} // namespace

UIGestureRecognizer::UIGestureRecognizer(Action action) {
    if (action) {
        m_actions.push_back(std::move(action));
    }
}

UIGestureRecognizer::~UIGestureRecognizer() = default;

void UIGestureRecognizer::addTarget(Action action) {
    if (action) {
        m_actions.push_back(std::move(action));
    }
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    if (!enabled && (m_state == State::began || m_state == State::changed)) {
        // A gesture in progress is cancelled before the recognizer is switched off, so its actions
        // learn that it ended.
        setState(State::cancelled);
    }
    m_enabled = enabled;
    if (!enabled) {
        reset();
    }
}

QPointF UIGestureRecognizer::location(const QWidget* in) const {
    return mapped(m_location, m_view, in ? in : m_view.data());
}

// Actions run for every state except possible and failed, so a failed gesture is silent. They run
// before the reset is posted and can still read the state and location.
void UIGestureRecognizer::setState(State state) {
    m_state = state;
    if (state != State::possible && state != State::failed) {
        // An action may add further actions or destroy the recognizer: the loop walks a copy and
        // checks the guard before each call.
        const auto actions = m_actions;
        QPointer<UIGestureRecognizer> guard = this;
        for (const Action& action : actions) {
            if (!guard) {
                return;
            }
            action(*this);
        }
        if (!guard) {
            return;
        }
    }
    if (state == State::ended || state == State::cancelled || state == State::failed) {
        scheduleReset();
    }
}

void UIGestureRecognizer::scheduleReset() {
    if (m_resetPosted) {
        return;
    }
    m_resetPosted = true;
    // Passing this as context makes Qt drop the call if the recognizer is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_resetPosted = false;
        // The state is tested again because a new gesture may have begun since the reset was
        // posted; that one must not be wiped out.
        if (m_state == State::ended || m_state == State::cancelled || m_state == State::failed) {
            m_state = State::possible;
            reset();
        }
    });
}

bool UIGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && m_enabled) {
        handle(event);
    }
    // Returning false lets the event continue to the view and to its other filters; recognizers
    // only observe.
    return false;
}

void UITapGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_tracking = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && numberOfTouchesRequired == 1;
        m_start = static_cast<QMouseEvent*>(event)->position();
        setLocation(m_start);
        break;
    case QEvent::MouseButtonDblClick:
        m_tracking = true;
        m_doubled = true;
        break;
    case QEvent::MouseMove:
        if (m_tracking) {
            const QPointF delta = static_cast<QMouseEvent*>(event)->position() - m_start;
            if (std::hypot(delta.x(), delta.y()) > hysteresis) {
                m_tracking = false;
                setState(State::failed);
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_tracking) {
            m_tracking = false;
            setLocation(static_cast<QMouseEvent*>(event)->position());
            // When two taps are required, the first release finds m_doubled false and does
            // nothing; Qt then sends a double-click event for the second press, and its release
            // ends the gesture. When one is required, each release ends it.
            if (numberOfTapsRequired <= 1 || m_doubled) {
                m_doubled = false;
                setState(State::ended);
            }
        }
        break;
    default:
        break;
    }
}

UILongPressGestureRecognizer::UILongPressGestureRecognizer(Action action) : UIGestureRecognizer(std::move(action)) {}

void UILongPressGestureRecognizer::reset() {
    m_timer.stop();
    m_pressed = false;
}

void UILongPressGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (state() == State::possible) {
            m_pressed = true;
            m_start = static_cast<QMouseEvent*>(event)->position();
            setLocation(m_start);
            // Recognition comes from the timer, not from an event, so a finger held still is
            // enough. The duration is in seconds, with negative values taken as 0; 0.5 gives
            // 500,000,000 nanoseconds.
            m_timer.start(std::chrono::nanoseconds(std::llround(std::max(0.0, minimumPressDuration) * 1e9)), [this] {
                if (m_pressed && state() == State::possible) {
                    setState(State::began);
                }
            });
        }
        break;
    case QEvent::MouseMove: {
        if (!m_pressed) {
            break;
        }
        const QPointF position = static_cast<QMouseEvent*>(event)->position();
        setLocation(position);
        if (state() == State::possible) {
            const QPointF delta = position - m_start;
            // Movement is limited only until the press is recognized. After that, each move
            // reports changed, however far it goes.
            if (std::hypot(delta.x(), delta.y()) > allowableMovement) {
                m_timer.stop();
                m_pressed = false;
                setState(State::failed);
            }
        } else if (state() == State::began || state() == State::changed) {
            setState(State::changed);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressed) {
            break;
        }
        m_pressed = false;
        m_timer.stop();
        setLocation(static_cast<QMouseEvent*>(event)->position());
        // A release before the timer fires fails the gesture; one after it ends it. A press that
        // already failed by moving has m_pressed cleared and does not get here.
        setState(state() == State::began || state() == State::changed ? State::ended : State::failed);
        break;
    default:
        break;
    }
}

QPointF UIPanGestureRecognizer::translation(const QWidget*) const {
    return m_last - m_start;
}

void UIPanGestureRecognizer::setTranslation(QPointF translation, const QWidget*) {
    // Shifts the start point so that translation returns the given value now and grows from there.
    // With the pointer at (50, 20), setting (0, 0) moves the start to (50, 20), and a move to (53,
    // 20) then reports (3, 0).
    m_start = m_last - translation;
}

QPointF UIPanGestureRecognizer::velocity(const QWidget*) const {
    return m_velocity;
}

void UIPanGestureRecognizer::reset() {
    m_pressed = false;
    m_velocity = QPointF();
    m_start = m_last = QPointF();
}

void UIPanGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || state() != State::possible) {
            break;
        }
        m_pressed = true;
        m_start = m_last = mouse->position();
        m_lastTime = mouse->timestamp();
        m_velocity = QPointF();
        setLocation(m_start);
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed) {
            break;
        }
        const QPointF position = mouse->position();
        // Timestamps are unsigned, so the order is checked before subtracting. Events with no time
        // between them keep the previous velocity and avoid a division by zero.
        const quint64 elapsed = mouse->timestamp() > m_lastTime ? mouse->timestamp() - m_lastTime : 0;
        if (elapsed > 0) {
            // Timestamps are in milliseconds and the result is per second: 8 units in 16 ms give
            // 500.
            m_velocity = (position - m_last) * (1000.0 / double(elapsed));
        }
        m_last = position;
        m_lastTime = mouse->timestamp();
        setLocation(position);
        if (state() == State::possible) {
            const QPointF delta = position - m_start;
            if (std::hypot(delta.x(), delta.y()) > hysteresis) {
                // The start point is not moved here, so the first reported translation already
                // includes the distance needed to begin.
                setState(State::began);
            }
        } else if (state() == State::began || state() == State::changed) {
            setState(State::changed);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressed) {
            break;
        }
        m_pressed = false;
        if (state() == State::began || state() == State::changed) {
            setState(State::ended);
        } else {
            setState(State::failed);
        }
        break;
    default:
        break;
    }
}

void UIHoverGestureRecognizer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        setLocation(static_cast<QEnterEvent*>(event)->position());
        setState(State::began);
        break;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        if (state() == State::began || state() == State::changed) {
            // HoverMove also advances the state, but only a MouseMove updates the location.
            if (event->type() == QEvent::MouseMove) {
                setLocation(static_cast<QMouseEvent*>(event)->position());
            }
            setState(State::changed);
        }
        break;
    case QEvent::Leave:
        if (state() == State::began || state() == State::changed) {
            setState(State::ended);
        }
        break;
    default:
        break;
    }
}

void UIPinchGestureRecognizer::handle(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) {
        return;
    }
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        scale = 1;
        setState(State::began);
        break;
    case Qt::ZoomNativeGesture:
        // Each event carries a relative change, so the steps multiply: two of 0.1 give 1.1 and
        // then 1.21.
        scale *= 1 + gesture->value();
        setState(state() == State::possible ? State::began : State::changed);
        break;
    case Qt::EndNativeGesture:
        if (state() == State::began || state() == State::changed) {
            setState(State::ended);
        }
        break;
    default:
        break;
    }
}

void addGestureRecognizer(QWidget* view, UIGestureRecognizer* recognizer) {
    if (!view || !recognizer) {
        return;
    }
    // A recognizer watches one view at a time; its filter must leave the old view before the new
    // one takes over.
    if (recognizer->m_view) {
        recognizer->m_view->removeEventFilter(recognizer);
    }
    recognizer->setParent(view);
    recognizer->m_view = view;
    view->installEventFilter(recognizer);
    if (dynamic_cast<UIHoverGestureRecognizer*>(recognizer)) {
        // Without tracking, Qt sends a widget mouse moves only while a button is held, which a
        // hover never has.
        view->setMouseTracking(true);
    }
}

// Destroys the recognizer, so the caller's pointer is invalid afterwards. Nothing happens if it
// belongs to another view.
void removeGestureRecognizer(QWidget* view, UIGestureRecognizer* recognizer) {
    if (view && recognizer && recognizer->parent() == view) {
        view->removeEventFilter(recognizer);
        delete recognizer;
    }
}

std::vector<UIGestureRecognizer*> gestureRecognizers(const QWidget* view) {
    std::vector<UIGestureRecognizer*> result;
    if (!view) {
        return result;
    }
    for (QObject* child : view->children()) {
        if (auto* recognizer = dynamic_cast<UIGestureRecognizer*>(child)) {
            result.push_back(recognizer);
        }
    }
    return result;
}

} // namespace Platform
