#pragma once

#include <Platform/Concurrency/Actor.h>
#include <Platform/Concurrency/AsyncStream.h>
#include <Platform/Concurrency/ThreadPool.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace Utilities {

/// Runs asynchronous operations with at most `concurrency` in flight; callers beyond that
/// wait for a slot and are let in in arrival order. A freed slot goes straight to the
/// longest-waiting caller.
///
/// A waiting caller whose task is cancelled stops waiting and runs its operation at once,
/// outside the limit; its place in the queue later takes (and its own release gives back)
/// one slot, so the count balances again. A width below 1 makes callers wait until
/// cancelled.
class ConcurrencyLimiter {
public:
    explicit ConcurrencyLimiter(int concurrency) : m_counter(std::make_shared<Counter>(concurrency)) {}

    /// Waits for a slot, runs `operation` (a callable returning `Platform::Async<R>`) in the
    /// caller's task off every actor, gives the slot back, then returns its value or
    /// rethrows its error unchanged. The caller resumes on its own executor.
    template <class Operation, class R = typename Platform::detail::IsAsync<std::invoke_result_t<Operation&>>::Value>
    Platform::Async<R> run(Operation operation) {
        const std::shared_ptr<Counter> counter = m_counter;
        auto signal = co_await counter->acquire();
        co_await Platform::ThreadPool::shared().enter();
        while (co_await signal.next()) {
        }
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> value;
        try {
            if constexpr (std::is_void_v<R>) {
                co_await operation();
                value.emplace();
            } else {
                value.emplace(co_await operation());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        co_await counter->release();
        if (failure) {
            std::rethrow_exception(failure);
        }
        if constexpr (!std::is_void_v<R>) {
            co_return std::move(*value);
        }
    }

    /// Slots taken and callers waiting (for tests and diagnostics).
    Platform::Async<int> inflightCount() const { return m_counter->inflight(); }
    Platform::Async<int> pendingCount() const { return m_counter->pendingCount(); }

private:
    using Signal = Platform::AsyncStream<std::monostate>;

    /// The slots, on an actor of their own.
    class Counter final : public Platform::Actor {
    public:
        explicit Counter(int concurrency) : m_concurrency(concurrency) {}
        /// Fires every signal still pending.
        ~Counter() override;

        /// Takes a slot now or queues the caller; the stream ends when the caller may go.
        Platform::Async<Signal> acquire();
        /// Gives a slot back, handing it to the first waiting caller.
        Platform::Async<void> release();
        Platform::Async<int> inflight();
        Platform::Async<int> pendingCount();

    private:
        const int m_concurrency;
        int m_inflightCount = 0;
        std::deque<Signal::Continuation> m_pending;
    };

    std::shared_ptr<Counter> m_counter;
};

} // namespace Utilities
