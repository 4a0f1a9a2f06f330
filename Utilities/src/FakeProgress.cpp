/*
 * Advances a progress by itself at a steady rate while the real work cannot report any.
 * startFakeProgress() computes a step and starts a repeating timer, tick() adds the step up to the
 * total, and completeFakeProgress() drops the timer and jumps to the end.
 */
#include <Utilities/FakeProgress.h>

#include <Fundrel/Logger.h>

#include <Platform/Concurrency/Timer.h>

#include <QPointer>

#include <cmath>

namespace Utilities {

namespace {

// Finer units let slow progress move. A limit of 1 over a duration of 60 gives 1,000,000 / 600, so
// 1666 units per tick; unscaled, the step would truncate to 0.
constexpr double unitScale = 1'000'000;
constexpr double tickInterval = 0.1;

const Fundrel::Logger& logger() {
    static const Fundrel::Logger shared(QStringLiteral("Utilities/FakeProgress.cpp"), QStringLiteral("FakeProgress"));
    return shared;
}

class MainRunLoopTimer final : public FakeProgress::RepeatingTimer {
public:
    MainRunLoopTimer(double interval, std::function<void()> tick) {
        m_timer.start(std::chrono::nanoseconds(std::llround(interval * 1e9)), std::move(tick),
                      Platform::Timer::Mode::repeating);
    }
    void invalidate() override { m_timer.stop(); }
    bool isValid() const override { return m_timer.isActive(); }

private:
    Platform::Timer m_timer;
};

std::unique_ptr<FakeProgress::RepeatingTimer> makeMainRunLoopTimer(double interval, std::function<void()> tick) {
    return std::make_unique<MainRunLoopTimer>(interval, std::move(tick));
}

} // namespace

FakeProgress::FakeProgress(Progress* parent, QVariantMap userInfo)
    : FakeProgress(parent, std::move(userInfo), makeMainRunLoopTimer) {}

FakeProgress::FakeProgress(Progress* parent, QVariantMap userInfo, TimerFactory timers)
    : Progress(parent, std::move(userInfo)), m_timers(std::move(timers)) {}

FakeProgress::~FakeProgress() = default;

void FakeProgress::startFakeProgress(qint64 limitUnitCount, qint64 totalUnitCount, double duration) {
    // Units per tick that cover the limit in the given duration: 90 over 10 is 90,000,000 / 100
    // ticks = 900,000.
    const double step = double(limitUnitCount) * unitScale / (duration / tickInterval);
    setCompletedUnitCount(0);
    setTotalUnitCount(totalUnitCount * qint64(unitScale));
    if (m_timer) {
        m_timer->invalidate();
    }
    // The timer's tick holds the progress weakly and knows which timer it is.
    auto ticking = std::make_shared<RepeatingTimer*>(nullptr);
    // The timer's address is known only after the factory returns. A tick before that sees null
    // and is ignored by tick().
    m_timer = m_timers(tickInterval, [self = QPointer<FakeProgress>(this), ticking, step] {
        if (self) {
            self->tick(*ticking, step);
        }
    });
    *ticking = m_timer.get();
}

void FakeProgress::tick(RepeatingTimer* ticking, double step) {
    if (!m_timer || m_timer.get() != ticking) {
        // Completed or restarted since: that timer is already stopped.
        return;
    }
    const qint64 advanced = completedUnitCount() + qint64(std::trunc(step));
    // Capped, because the last step rarely lands on the total exactly.
    setCompletedUnitCount(std::min(totalUnitCount(), advanced));
    if (completedUnitCount() == totalUnitCount()) {
        m_timer->invalidate();
    }
    logger().debug(QStringLiteral("Progress %f (%lld/%lld)"), fractionCompleted(), completedUnitCount(),
                   totalUnitCount());
}

void FakeProgress::completeFakeProgress() {
    if (m_timer) {
        m_timer->invalidate();
    }
    // Dropped before the count changes, so a late tick finds no timer.
    m_timer.reset();
    setCompletedUnitCount(totalUnitCount());
}

} // namespace Utilities
