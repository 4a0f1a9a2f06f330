#pragma once

#include <Platform/Concurrency/Cancellable.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

/// A publisher without a current value: `send` calls every subscriber, on the sending
/// thread, in the order they subscribed. Thread-safe. Subscribers are called outside the
/// lock, so they may subscribe, cancel or send; a subscriber cancelled while a `send` is
/// under way on another thread may still receive that one value.
template <class T>
class PassthroughSubject {
public:
    using Subscriber = std::function<void(const T&)>;

    PassthroughSubject() : m_state(std::make_shared<State>()) {}
    PassthroughSubject(const PassthroughSubject&) = delete;
    PassthroughSubject& operator=(const PassthroughSubject&) = delete;

    /// Calls `subscriber` with every later value until the token is destroyed.
    Cancellable sink(Subscriber subscriber) {
        std::uint64_t id = 0;
        {
            std::lock_guard lock(m_state->mutex);
            id = m_state->nextId++;
            m_state->subscribers.emplace(id, std::make_shared<Subscriber>(std::move(subscriber)));
        }
        return Cancellable([weak = std::weak_ptr<State>(m_state), id] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->subscribers.erase(id);
            }
        });
    }

    /// Calls every current subscriber with `value`.
    void send(const T& value) {
        std::vector<std::shared_ptr<Subscriber>> subscribers;
        {
            std::lock_guard lock(m_state->mutex);
            for (const auto& entry : m_state->subscribers) {
                subscribers.push_back(entry.second);
            }
        }
        for (const auto& subscriber : subscribers) {
            (*subscriber)(value);
        }
    }

    bool hasSubscribers() const {
        std::lock_guard lock(m_state->mutex);
        return !m_state->subscribers.empty();
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::uint64_t nextId = 0;
        std::map<std::uint64_t, std::shared_ptr<Subscriber>> subscribers;
    };
    std::shared_ptr<State> m_state;
};

} // namespace Platform
