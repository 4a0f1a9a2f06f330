#pragma once

// Helpers for tests of code built on the runtime. Not for production code.

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Testing {

/// Waits (outside the runtime) until `condition` holds or about a minute has passed;
/// on the main thread it keeps running the main actor's jobs meanwhile. The limit only
/// bounds a failing test: a slow machine under ThreadSanitizer must not fail a good one.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (MainExecutor::isMainThread()) {
            MainExecutor::shared().drain();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A one-shot gate that coroutines await until the test opens it; it ignores
/// cancellation. Copies share the gate.
class Gate {
public:
    /// Ends once the gate is open (at once if it is); resumes on the caller's executor.
    Async<void> wait() const { return waitOn(m_state); }

    /// Opens the gate and releases every waiter. Any thread.
    void open() const {
        std::vector<CheckedContinuation<void>> waiters;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
            waiters.swap(m_state->waiters);
        }
        for (const auto& waiter : waiters) {
            waiter.resume();
        }
    }

    /// How many coroutines wait now.
    std::size_t waiting() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->waiters.size();
    }

private:
    struct State {
        mutable std::mutex mutex;
        bool open = false;
        std::vector<CheckedContinuation<void>> waiters;
    };
    static Async<void> waitOn(std::shared_ptr<State> state) {
        auto body = [state](CheckedContinuation<void> continuation) {
            std::unique_lock lock(state->mutex);
            if (!state->open) {
                state->waiters.push_back(continuation);
                return;
            }
            lock.unlock();
            continuation.resume();
        };
        co_await withCheckedContinuation<void>("Gate::wait()", body);
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Platform::Testing
