#pragma once

#include <Utilities/TaskStorage.h>

#include <Platform/Concurrency/Actor.h>
#include <Platform/Concurrency/Task.h>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace Utilities {

/// Collapses a burst of requests into one: each `debounce` cancels the operation scheduled
/// by the previous call, if it has not started, and schedules its own to run after
/// `minimumDelay` seconds. Only the last operation of a burst runs.
///
/// An actor, always held in a `std::shared_ptr` (`make`). Scheduled operations hold the
/// debouncer weakly: destroying it cancels the operation still waiting.
class Debouncer final : public Platform::Actor, public std::enable_shared_from_this<Debouncer> {
    struct Passkey {};

public:
    using Operation = std::function<Platform::Async<void>()>;

    Debouncer(Passkey, double minimumDelay);
    ~Debouncer() override;

    /// A debouncer waiting `minimumDelay` seconds (non-negative) before each operation.
    static std::shared_ptr<Debouncer> make(double minimumDelay);

    /// From any thread, without waiting: cancels the operation scheduled before (an
    /// operation already running goes on, in a cancelled task) and schedules `operation`
    /// after the full delay, in a task of `priority` (the caller's when none is given).
    /// The operation runs off the actor. Successive calls take effect in call order.
    void debounce(std::optional<Platform::TaskPriority> priority, Operation operation);
    void debounce(Operation operation) { debounce(std::nullopt, std::move(operation)); }

    /// When an operation last started; the distant past before the first.
    Platform::Async<QDateTime> previousRun();

    double minimumDelay() const { return m_minimumDelay; }

private:
    void scheduleOperation(Operation operation);
    static Platform::Async<void> runScheduled(std::weak_ptr<Debouncer> weakSelf, double delay, Operation operation);

    QDateTime m_previousRun;
    const double m_minimumDelay;
    const std::shared_ptr<TaskStorage<void>> m_taskStorage = TaskStorage<void>::make();
};

} // namespace Utilities
