#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>

#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zEREZed {

/// Turns a result that arrives through callbacks into something a caller awaits: the
/// caller awaits `taskCompletion(timeOut)`; another party delivers a value, an error or a
/// cancellation; a time-out that elapses first ends the wait with `CancellationError`.
///
/// Made with `make()` and held by whoever waits; the time-out holds it weakly, and a
/// released task ends its waiter with `CancellationError`. Any thread: installing the
/// waiter, the deliveries and the time-out exclude each other under one lock, so a waiter is
/// resumed exactly once, and the time-out starts only once the waiter is in place. A
/// delivery while nobody waits is lost. A second waiter ends the first with
/// `CancellationError` and waits in its place. The time-out runs on `Platform::Clock`.
/// `T` may be void.
template <class T>
class DelegatedTask : public std::enable_shared_from_this<DelegatedTask<T>> {
public:
    using Continuation = Platform::CheckedThrowingContinuation<T>;

    static std::shared_ptr<DelegatedTask> make() { return std::shared_ptr<DelegatedTask>(new DelegatedTask()); }
    DelegatedTask(const DelegatedTask&) = delete;
    DelegatedTask& operator=(const DelegatedTask&) = delete;
    ~DelegatedTask() { cancel(); }

    /// Waits for a delivery; with a time-out (finite, not negative, in seconds) at most that
    /// long. Throws std::invalid_argument for any other time-out.
    Platform::Async<T> taskCompletion(std::optional<double> timeOut) {
        if (timeOut && !(std::isfinite(*timeOut) && *timeOut >= 0)) {
            throw std::invalid_argument("taskCompletion(timeOut:) needs a finite time-out that is not negative");
        }
        std::weak_ptr<DelegatedTask> weak = this->weak_from_this();
        auto body = [weak, timeOut](Continuation continuation) {
            const auto self = weak.lock();
            if (!self) {
                continuation.resumeThrowing(Platform::CancellationError());
                return;
            }
            self->install(std::move(continuation), timeOut, weak);
        };
        co_return co_await Platform::withCheckedThrowingContinuation<T>("taskCompletion(timeOut:)", body);
    }

    template <class U = T>
        requires(!std::is_void_v<U>)
    void complete(U value) {
        deliver([&](const Continuation& continuation) { continuation.resume(std::move(value)); });
    }
    void complete()
        requires std::is_void_v<T>
    {
        deliver([](const Continuation& continuation) { continuation.resume(); });
    }
    void fail(std::exception_ptr error) {
        deliver([&](const Continuation& continuation) { continuation.resumeThrowing(error); });
    }
    template <class E>
        requires(!std::is_same_v<std::decay_t<E>, std::exception_ptr>)
    void fail(E&& error) {
        fail(std::make_exception_ptr(std::forward<E>(error)));
    }
    void cancel() { fail(Platform::CancellationError()); }

    /// Whether a caller waits now.
    bool isWaiting() const {
        std::lock_guard lock(m_mutex);
        return m_completion.has_value();
    }

private:
    DelegatedTask() = default;

    void install(Continuation continuation, std::optional<double> timeOut, std::weak_ptr<DelegatedTask> weak) {
        std::optional<Continuation> replaced;
        std::optional<Platform::Task<void>> oldTimeOut;
        {
            std::lock_guard lock(m_mutex);
            replaced = std::exchange(m_completion, std::move(continuation));
            oldTimeOut = std::exchange(m_timeOutTask, std::nullopt);
            const unsigned long long wait = ++m_wait;
            if (timeOut) {
                const double seconds = *timeOut;
                m_timeOutTask = Platform::Task<void>::detached([weak, wait, seconds]() -> Platform::Async<void> {
                    co_await Platform::sleep(seconds); // a delivery cancels the sleep, which throws
                    if (const auto self = weak.lock()) {
                        self->timedOut(wait);
                    }
                });
            }
        }
        if (oldTimeOut) {
            oldTimeOut->cancel();
        }
        if (replaced) {
            replaced->resumeThrowing(Platform::CancellationError());
        }
    }

    template <class Fill>
    void deliver(Fill fill) {
        std::optional<Continuation> completion;
        std::optional<Platform::Task<void>> timeOutTask;
        {
            std::lock_guard lock(m_mutex);
            completion = std::exchange(m_completion, std::nullopt);
            timeOutTask = std::exchange(m_timeOutTask, std::nullopt);
            ++m_wait;
        }
        if (timeOutTask) {
            timeOutTask->cancel();
        }
        if (completion) {
            fill(*completion);
        }
    }

    // The time-out of wait `wait`: ends that wait only, not a later one.
    void timedOut(unsigned long long wait) {
        std::optional<Continuation> completion;
        {
            std::lock_guard lock(m_mutex);
            if (wait != m_wait) {
                return;
            }
            completion = std::exchange(m_completion, std::nullopt);
            m_timeOutTask.reset();
            ++m_wait;
        }
        if (completion) {
            completion->resumeThrowing(Platform::CancellationError());
        }
    }

    mutable std::mutex m_mutex;
    std::optional<Continuation> m_completion;
    std::optional<Platform::Task<void>> m_timeOutTask;
    unsigned long long m_wait = 0;
};

} // namespace zEREZed
