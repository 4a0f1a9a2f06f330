#pragma once

#include <Platform/Concurrency/Timer.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {

/// Turns the mouse events of a view into a gesture with a state; its actions run on each
/// change of state that the platform reports (began, changed, ended, cancelled; ended is
/// "recognized" for a discrete gesture). After ended, cancelled or failed it returns to
/// `possible` on the next turn of the main queue. It belongs to its view (a child of it).
/// Main thread only.
class UIGestureRecognizer : public QObject {
public:
    enum class State { possible = 0, began = 1, changed = 2, ended = 3, cancelled = 4, failed = 5 };
    using Action = std::function<void(UIGestureRecognizer&)>;

    explicit UIGestureRecognizer(Action action = {});
    ~UIGestureRecognizer() override;

    void addTarget(Action action);
    State state() const { return m_state; }
    /// Disabling a gesture in progress cancels it.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QWidget* view() const { return m_view; }
    /// Where the gesture is, in `view`'s coordinates (the recognizer's view when null).
    QPointF location(const QWidget* in = nullptr) const;

    /// For code that drives a gesture itself (and for tests): enters `state` as the
    /// recognizer would, running the actions.
    void setState(State state);

protected:
    /// Called with each event of the view; the recognizer never takes an event away.
    virtual void handle(QEvent* event) = 0;
    /// Back to the start, when it returns to `possible`.
    virtual void reset() {}
    void setLocation(QPointF location) { m_location = location; }

private:
    friend void addGestureRecognizer(QWidget* view, UIGestureRecognizer* recognizer);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scheduleReset();

    std::vector<Action> m_actions;
    State m_state = State::possible;
    bool m_enabled = true;
    bool m_resetPosted = false;
    QPointer<QWidget> m_view;
    QPointF m_location;
};

/// A tap (press and release without moving away); `numberOfTapsRequired` 1 or 2. A mouse is
/// one touch: a tap that asks for another number of touches is never recognized.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

protected:
    void handle(QEvent* event) override;
    void reset() override { m_tracking = false; m_doubled = false; }

private:
    bool m_tracking = false;
    bool m_doubled = false;
    QPointF m_start;
};

/// A press held for `minimumPressDuration` seconds without moving more than
/// `allowableMovement` points: began, changed while moving, ended on release.
class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    explicit UILongPressGestureRecognizer(Action action = {});
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;

protected:
    void handle(QEvent* event) override;
    void reset() override;

private:
    Timer m_timer; // on the runtime's clock, so that tests advance it
    bool m_pressed = false;
    QPointF m_start;
};

/// A drag: began once the press has moved 10 points, changed with each move, ended on
/// release. Translation and velocity are in points and points per second.
class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    QPointF translation(const QWidget* in = nullptr) const;
    void setTranslation(QPointF translation, const QWidget* in = nullptr);
    QPointF velocity(const QWidget* in = nullptr) const;

protected:
    void handle(QEvent* event) override;
    void reset() override;

private:
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_last;
    quint64 m_lastTime = 0;
    QPointF m_velocity;
};

/// The pointer over the view: began on entering, changed on moving, ended on leaving.
class UIHoverGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;

protected:
    void handle(QEvent* event) override;
};

/// A pinch (a zoom gesture of the touchpad): began, changed with the scale, ended.
class UIPinchGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    double scale = 1;

protected:
    void handle(QEvent* event) override;
    void reset() override { scale = 1; }
};

/// Gives `recognizer` to `view` (its parent from now on) and starts watching the view.
void addGestureRecognizer(QWidget* view, UIGestureRecognizer* recognizer);
/// Takes the recognizer off its view and destroys it.
void removeGestureRecognizer(QWidget* view, UIGestureRecognizer* recognizer);
/// The view's recognizers in the order they were added.
std::vector<UIGestureRecognizer*> gestureRecognizers(const QWidget* view);

} // namespace Platform
