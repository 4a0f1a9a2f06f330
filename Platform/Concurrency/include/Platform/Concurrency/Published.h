#pragma once

#include <Platform/Concurrency/PassthroughSubject.h>

#include <mutex>

namespace Platform {

/// A published property: a current value, and subscribers called with the new value on
/// every assignment (on the assigning thread, after the value is stored). `sink` first
/// calls the subscriber with the current value, as the platform's published properties
/// do. Thread-safe.
template <class T>
class Published {
public:
    explicit Published(T initial = T{}) : m_value(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    /// A copy of the current value.
    T value() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    /// Stores `value` and calls every subscriber with it.
    void set(T value) {
        {
            std::lock_guard lock(m_mutex);
            m_value = value;
        }
        m_subject.send(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    /// Calls `subscriber` with the current value at once, then with every assigned value,
    /// until the token is destroyed.
    Cancellable sink(typename PassthroughSubject<T>::Subscriber subscriber) {
        auto shared = std::make_shared<typename PassthroughSubject<T>::Subscriber>(std::move(subscriber));
        (*shared)(value());
        return m_subject.sink([shared](const T& value) { (*shared)(value); });
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
    PassthroughSubject<T> m_subject;
};

} // namespace Platform
