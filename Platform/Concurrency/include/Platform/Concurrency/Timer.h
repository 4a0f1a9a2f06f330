#pragma once

#include <Platform/Concurrency/Clock.h>

#include <chrono>
#include <functional>
#include <memory>

namespace Platform {

/// A timer of the main run loop on `Platform::Clock`: its callback runs on the main actor
/// (the GUI thread) once the interval has passed, once or repeatedly. Use it instead of
/// `QTimer` wherever the delay is behaviour (a tap delay, a banner's time on screen, a
/// hide timer, a progress tick), so that tests advance a `TestClock` instead of waiting.
///
///     Platform::Timer m_hideTimer;                       // a member of the view
///     m_hideTimer.start(3s, [this] { hideControls(); });  // restarts a running timer
///
/// A repeating timer's ticks keep to its schedule (start + n × interval); ticks missed
/// while the main thread was busy come one after another. Start, stop and destroy it on
/// the main thread: after `stop()` (or destruction) the callback never runs again, even
/// when a tick was already queued.
class Timer {
public:
    enum class Mode { once, repeating };

    Timer() = default;
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// (Re)starts the timer: `callback` runs `interval` from now, and every `interval`
    /// after that when repeating (a repeating interval is at least one millisecond).
    void start(std::chrono::nanoseconds interval, std::function<void()> callback, Mode mode = Mode::once);
    void stop();
    /// True from `start` until a one-shot timer has fired or `stop()`.
    bool isActive() const;

    /// Fire-and-forget form: runs `callback` on the main actor `delay` from now. Any thread.
    static void singleShot(std::chrono::nanoseconds delay, std::function<void()> callback);

    struct State; // shared with the timer thread and the queued ticks

private:
    std::shared_ptr<State> m_state;
};

} // namespace Platform
