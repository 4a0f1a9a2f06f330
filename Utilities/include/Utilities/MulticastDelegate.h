#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Utilities {

/// A set of delegates held weakly, each called in turn by `notify`.
///
/// Only objects can be delegates: they are given as `std::shared_ptr`, so a value that is
/// no object is refused when the program is compiled. A destroyed delegate drops out by
/// itself. `add`, `remove`, `hasSubscribers` and `notify` may be called from any thread;
/// `notify` calls the delegates on the caller's thread, outside the lock, so a delegate
/// may add or remove delegates (that takes effect from the next notification).
template <class T>
class MulticastDelegate {
public:
    /// Adds the delegate; adding one that is already there changes nothing.
    void add(const std::shared_ptr<T>& delegate) {
        std::lock_guard lock(m_mutex);
        prune();
        if (delegate && indexOf(delegate) < 0) {
            m_delegates.push_back(delegate);
        }
    }

    void remove(const std::shared_ptr<T>& delegate) {
        std::lock_guard lock(m_mutex);
        prune();
        if (const auto index = indexOf(delegate); index >= 0) {
            m_delegates.erase(m_delegates.begin() + index);
        }
    }

    /// Whether a live delegate is there.
    bool hasSubscribers() const {
        std::lock_guard lock(m_mutex);
        for (const auto& delegate : m_delegates) {
            if (!delegate.expired()) {
                return true;
            }
        }
        return false;
    }

    /// Calls `invocation` once per live delegate, in the order they were added, with a
    /// snapshot taken before the first call.
    void notify(const std::function<void(T&)>& invocation) const {
        std::vector<std::shared_ptr<T>> snapshot;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& delegate : m_delegates) {
                if (auto strong = delegate.lock()) {
                    snapshot.push_back(std::move(strong));
                }
            }
        }
        for (const auto& delegate : snapshot) {
            invocation(*delegate);
        }
    }

    MulticastDelegate& operator+=(const std::shared_ptr<T>& delegate) {
        add(delegate);
        return *this;
    }
    MulticastDelegate& operator-=(const std::shared_ptr<T>& delegate) {
        remove(delegate);
        return *this;
    }

private:
    std::ptrdiff_t indexOf(const std::shared_ptr<T>& delegate) const {
        for (std::size_t i = 0; i < m_delegates.size(); ++i) {
            const auto& held = m_delegates[i];
            if (!held.owner_before(delegate) && !delegate.owner_before(held)) {
                return std::ptrdiff_t(i);
            }
        }
        return -1;
    }

    void prune() {
        std::erase_if(m_delegates, [](const std::weak_ptr<T>& held) { return held.expired(); });
    }

    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<T>> m_delegates;
};

} // namespace Utilities
