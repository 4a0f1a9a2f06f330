#include <Utilities/Debouncer.h>

#include <Fundrel/TaskCancellation.h>

#include <Platform/Concurrency/ThreadPool.h>

namespace Utilities {

namespace {

QDateTime distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

/// Runs the operation off every actor, in the calling task.
Platform::Async<void> runOffActor(Debouncer::Operation operation) {
    co_await Platform::ThreadPool::shared().enter();
    co_await operation();
}

} // namespace

Debouncer::Debouncer(Passkey, double minimumDelay) : m_previousRun(distantPast()), m_minimumDelay(minimumDelay) {}

Debouncer::~Debouncer() { m_taskStorage->cancel(); }

std::shared_ptr<Debouncer> Debouncer::make(double minimumDelay) {
    return std::make_shared<Debouncer>(Passkey{}, minimumDelay);
}

void Debouncer::debounce(std::optional<Platform::TaskPriority> priority, Operation operation) {
    // Straight into the actor's queue, so that calls take effect in call order.
    auto self = shared_from_this();
    auto body = [self, operation = std::move(operation)]() { self->scheduleOperation(operation); };
    (void)Platform::Task<void>::on(executor(), body, priority);
}

void Debouncer::scheduleOperation(Operation operation) {
    // Both requests come from here, one after the other: the storage applies them in order.
    m_taskStorage->cancel();
    std::weak_ptr<Debouncer> weakSelf = weak_from_this();
    auto schedule = [weakSelf, delay = m_minimumDelay, operation = std::move(operation)]() {
        return runScheduled(weakSelf, delay, operation);
    };
    m_taskStorage->store(Platform::Task<void>::on(executor(), schedule));
}

Platform::Async<void> Debouncer::runScheduled(std::weak_ptr<Debouncer> weakSelf, double delay, Operation operation) {
    co_await Fundrel::sleep(delay); // throws when a later call or the destruction cancels us
    auto self = weakSelf.lock();
    if (!self) {
        co_return;
    }
    self->m_previousRun = QDateTime::currentDateTimeUtc();
    self.reset();
    co_await runOffActor(std::move(operation));
}

Platform::Async<QDateTime> Debouncer::previousRun() {
    auto self = shared_from_this();
    co_await enter();
    co_return m_previousRun;
}

} // namespace Utilities
