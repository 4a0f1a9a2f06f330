#pragma once

#include <Platform/Concurrency/Async.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

/// A stream of values with an unbounded buffer and one consumer, fed through its
/// `Continuation` from any thread.
///
/// The consumer awaits `next()`, which gives the next value, or nullopt once the stream
/// has finished and its buffer is empty. Cancelling the consuming task finishes the
/// stream (as the platform's streams do): a pending or later `next()` gives the values
/// still buffered, then nullopt. When every copy of the continuation is gone, the stream
/// finishes.
template <class T>
class AsyncStream {
    struct State;

public:
    /// The producing side; copyable, thread-safe.
    class Continuation {
    public:
        /// Appends a value, or drops it when the stream has finished.
        void yield(T value) const { m_owner->state->yield(std::move(value)); }
        /// Finishes the stream; a waiting consumer gets nullopt. Later calls do nothing.
        void finish() const { m_owner->state->finish(); }

    private:
        friend AsyncStream;
        struct Owner {
            explicit Owner(std::shared_ptr<State> s) : state(std::move(s)) {}
            Owner(const Owner&) = delete;
            Owner& operator=(const Owner&) = delete;
            ~Owner() { state->finish(); }
            std::shared_ptr<State> state;
        };
        explicit Continuation(std::shared_ptr<State> state) : m_owner(std::make_shared<Owner>(std::move(state))) {}
        std::shared_ptr<Owner> m_owner;
    };

    struct Pair;
    /// A new stream and its continuation.
    static Pair makeStream();

    /// The next value; nullopt when the stream has finished (or the consuming task has been
    /// cancelled) and nothing is buffered. Resumes on the consumer's executor.
    Async<std::optional<T>> next() { return nextOf(m_state); }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        detail::ResumePoint resumePoint;
        std::optional<T> value; // written by whoever resumes the waiter, before resuming
    };

    struct State {
        std::mutex mutex;
        std::deque<T> buffer;
        bool finished = false;
        std::shared_ptr<Waiter> waiter;

        void yield(T value) {
            std::shared_ptr<Waiter> waiter;
            {
                std::lock_guard lock(mutex);
                if (finished) {
                    return;
                }
                if (!this->waiter) {
                    buffer.push_back(std::move(value));
                    return;
                }
                waiter = std::move(this->waiter);
                waiter->value.emplace(std::move(value));
            }
            waiter->resumePoint.resume(waiter->handle);
        }
        void finish() {
            std::shared_ptr<Waiter> waiter;
            {
                std::lock_guard lock(mutex);
                finished = true;
                waiter = std::move(this->waiter);
            }
            if (waiter) {
                waiter->resumePoint.resume(waiter->handle);
            }
        }
    };

    class NextOperation {
    public:
        explicit NextOperation(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle) {
            m_task = detail::currentTaskState();
            if (m_task != nullptr) {
                m_registration.handler = [state = m_state] { state->finish(); };
                if (!m_task->addHandler(m_registration)) {
                    m_task = nullptr;
                    m_state->finish();
                }
            }
            auto waiter = std::make_shared<Waiter>();
            waiter->handle = handle;
            waiter->resumePoint = detail::ResumePoint::current();
            std::lock_guard lock(m_state->mutex);
            if (!m_state->buffer.empty()) {
                m_value.emplace(std::move(m_state->buffer.front()));
                m_state->buffer.pop_front();
                return false;
            }
            if (m_state->finished) {
                return false;
            }
            m_waiter = waiter;
            m_state->waiter = std::move(waiter);
            return true;
        }
        std::optional<T> await_resume() {
            if (m_task != nullptr) {
                m_task->removeHandler(m_registration);
            }
            if (m_waiter) {
                return std::move(m_waiter->value);
            }
            return std::move(m_value);
        }

    private:
        std::shared_ptr<State> m_state;
        std::shared_ptr<Waiter> m_waiter;
        std::optional<T> m_value;
        detail::TaskState* m_task = nullptr;
        detail::CancellationNode m_registration;
    };

    static Async<std::optional<T>> nextOf(std::shared_ptr<State> state) { co_return co_await NextOperation(state); }

    explicit AsyncStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

template <class T>
struct AsyncStream<T>::Pair {
    AsyncStream stream;
    Continuation continuation;
};

template <class T>
typename AsyncStream<T>::Pair AsyncStream<T>::makeStream() {
    auto state = std::make_shared<State>();
    return Pair{AsyncStream(state), Continuation(state)};
}

} // namespace Platform
