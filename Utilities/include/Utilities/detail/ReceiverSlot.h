#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace Utilities::detail {

/// The receiver a wrapper forwards to: read and replaced from any thread under a lock, and
/// called outside it. A replaced receiver is released outside the lock.
template <class Receiver>
class ReceiverSlot {
public:
    explicit ReceiverSlot(std::shared_ptr<Receiver> receiver) : m_receiver(std::move(receiver)) {}

    std::shared_ptr<Receiver> get() const {
        std::lock_guard lock(m_mutex);
        return m_receiver;
    }

    void replace(std::shared_ptr<Receiver> receiver) {
        std::shared_ptr<Receiver> previous;
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_receiver, std::move(receiver));
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Receiver> m_receiver;
};

} // namespace Utilities::detail
