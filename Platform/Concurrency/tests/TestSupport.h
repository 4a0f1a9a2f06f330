#pragma once

#include <Platform/Concurrency/Concurrency.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>

/// Waits (outside the runtime) until `condition` holds or about two seconds have passed;
/// on the main thread it keeps the main actor's jobs running meanwhile.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (Platform::MainExecutor::isMainThread()) {
            Platform::MainExecutor::shared().drain();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// A one-shot gate that coroutines await until the test opens it; it ignores cancellation.
class Gate {
public:
    Platform::Async<void> wait() const { return waitOn(m_state); }
    void open() const {
        std::vector<Platform::CheckedContinuation<void>> waiters;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
            waiters.swap(m_state->waiters);
        }
        for (const auto& waiter : waiters) {
            waiter.resume();
        }
    }

private:
    struct State {
        std::mutex mutex;
        bool open = false;
        std::vector<Platform::CheckedContinuation<void>> waiters;
    };
    static Platform::Async<void> waitOn(std::shared_ptr<State> state) {
        auto body = [state](Platform::CheckedContinuation<void> continuation) {
            std::unique_lock lock(state->mutex);
            if (!state->open) {
                state->waiters.push_back(continuation);
                return;
            }
            lock.unlock();
            continuation.resume();
        };
        co_await Platform::withCheckedContinuation<void>(body);
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
