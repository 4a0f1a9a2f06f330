#pragma once

#include <Platform/Concurrency/Actor.h>
#include <Platform/Concurrency/Task.h>

#include <QString>
#include <QUuid>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace Utilities {

/// Keeps at most one running task: storing a new one cancels the one it replaces, and the
/// storage forgets a task as soon as it ends. It never runs work of its own; it observes.
///
/// An actor, always held in a `std::shared_ptr` (`make`). `store` and `cancel` return at
/// once; their effects apply on the actor in the order of the calls (requests go straight
/// into the actor's queue, which keeps arrival order). A pending request keeps the storage
/// alive until it has run. Destroying the storage does not cancel the stored task.
template <class Success>
class TaskStorage final : public Platform::Actor, public std::enable_shared_from_this<TaskStorage<Success>> {
    struct Passkey {};

public:
    using TaskType = Platform::Task<Success>;
    /// What `currentTaskValue` gives for a task without a value.
    using Value = std::conditional_t<std::is_void_v<Success>, std::monostate, Success>;

    explicit TaskStorage(Passkey) {}

    /// An empty storage.
    static std::shared_ptr<TaskStorage> make() { return std::make_shared<TaskStorage>(Passkey{}); }
    /// A storage to which `task` is being stored.
    static std::shared_ptr<TaskStorage> make(TaskType task) {
        auto storage = make();
        storage->store(std::move(task));
        return storage;
    }

    /// From any thread, without waiting: stores `task` (unless it is already cancelled),
    /// cancelling the stored one, and clears the storage when `task` ends.
    void store(TaskType task) {
        auto self = this->shared_from_this();
        auto body = [self, task]() { return self->storeAndAwait(task); };
        (void)Platform::Task<void>::on(executor(), body);
    }

    /// From any thread, without waiting: removes the stored task, cancelling it.
    void cancel() {
        auto self = this->shared_from_this();
        auto body = [self]() { self->removeStoredTask(); };
        (void)Platform::Task<void>::on(executor(), body);
    }

    /// The stored task; nullopt when none is stored or it is cancelled.
    Platform::Async<std::optional<TaskType>> currentTask() {
        auto self = this->shared_from_this();
        co_await enter();
        if (!m_stored || m_stored->task.isCancelled()) {
            co_return std::nullopt;
        }
        co_return m_stored->task;
    }

    /// The stored task's value through `cancellableValue` (cancelling the awaiting task
    /// cancels the stored one); nullopt at once when none is stored or it is cancelled.
    /// Rethrows the task's error, or the cancellation error.
    Platform::Async<std::optional<Value>> currentTaskValue() {
        auto self = this->shared_from_this();
        co_await enter();
        if (!m_stored || m_stored->task.isCancelled()) {
            co_return std::nullopt;
        }
        const TaskType task = m_stored->task;
        if constexpr (std::is_void_v<Success>) {
            co_await task.cancellableValue();
            co_return Value{};
        } else {
            co_return co_await task.cancellableValue();
        }
    }

    /// True while a task is stored, cancelled or not.
    Platform::Async<bool> isRunning() {
        auto self = this->shared_from_this();
        co_await enter();
        co_return m_stored.has_value();
    }
    Platform::Async<bool> isNotRunning() {
        auto self = this->shared_from_this();
        co_await enter();
        co_return !m_stored.has_value();
    }

private:
    struct Stored {
        TaskType task;
        QString identifier;
    };

    /// Every assignment first cancels the task leaving the storage (one that has ended
    /// is left as it is).
    void cancelOutgoing() {
        if (m_stored && !m_stored->task.isCancelled() && !m_stored->task.isFinished()) {
            m_stored->task.cancel();
        }
    }
    void assign(TaskType task, QString identifier) {
        cancelOutgoing();
        m_stored.emplace(Stored{std::move(task), std::move(identifier)});
    }
    void clear() {
        cancelOutgoing();
        m_stored.reset();
    }

    Platform::Async<void> storeAndAwait(TaskType task) {
        co_await enter();
        if (task.isCancelled()) {
            co_return;
        }
        const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        assign(task, identifier);
        std::exception_ptr failure;
        try {
            co_await task.cancellableValue();
        } catch (...) {
            failure = std::current_exception();
        }
        if (m_stored && m_stored->identifier == identifier) {
            clear();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    void removeStoredTask() { clear(); }

    std::optional<Stored> m_stored;
};

/// `storage.store(task)`.
template <class Success>
TaskStorage<Success>& operator+=(TaskStorage<Success>& storage, Platform::Task<Success> task) {
    storage.store(std::move(task));
    return storage;
}

} // namespace Utilities
