#pragma once

#include <Utilities/Progress.h>

#include <functional>
#include <memory>

namespace Utilities {

/// A progress for work that reports none of its own: a timer advances it ten times a
/// second, and the caller completes it when the real work ends.
///
/// Counts are stored in millionths of the caller's units, so that small steps stay whole.
/// The timer is a main-run-loop timer on the runtime's clock: start, tick and
/// `completeFakeProgress()` happen on the main thread. Each tick logs at debug level
/// (Utilities.FakeProgress).
class FakeProgress : public Progress {
    Q_OBJECT
public:
    /// A repeating timer; stopped for good by `invalidate()`.
    class RepeatingTimer {
    public:
        virtual ~RepeatingTimer() = default;
        virtual void invalidate() = 0;
        virtual bool isValid() const = 0;
    };
    /// Makes and starts a repeating timer of `interval` seconds calling `tick`.
    using TimerFactory =
        std::function<std::unique_ptr<RepeatingTimer>(double interval, std::function<void()> tick)>;

    explicit FakeProgress(Progress* parent = nullptr, QVariantMap userInfo = {});
    /// With another source of timers (tests).
    FakeProgress(Progress* parent, QVariantMap userInfo, TimerFactory timers);
    ~FakeProgress() override;

    /// Starts again from 0 toward `totalUnitCount`, at the pace that reaches
    /// `limitUnitCount` after `duration` seconds (positive), and keeps that pace until the
    /// total, where the timer stops. A timer of an earlier start is stopped.
    void startFakeProgress(qint64 limitUnitCount, qint64 totalUnitCount, double duration);
    /// Stops the timer and sets the completed count to the total at once.
    void completeFakeProgress();

    /// Whether a timer is stored (it may have stopped by itself at the total).
    bool hasTimer() const { return m_timer != nullptr; }

private:
    void tick(RepeatingTimer* ticking, double step);

    TimerFactory m_timers;
    std::unique_ptr<RepeatingTimer> m_timer;
};

} // namespace Utilities
