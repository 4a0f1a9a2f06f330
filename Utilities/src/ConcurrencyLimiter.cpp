#include <Utilities/ConcurrencyLimiter.h>

namespace Utilities {

ConcurrencyLimiter::Counter::~Counter() {
    for (const auto& signal : m_pending) {
        signal.finish();
    }
}

Platform::Async<ConcurrencyLimiter::Signal> ConcurrencyLimiter::Counter::acquire() {
    co_await enter();
    auto [stream, signal] = Signal::makeStream();
    if (m_inflightCount < m_concurrency) {
        ++m_inflightCount;
        signal.finish();
    } else {
        m_pending.push_back(signal);
    }
    co_return std::move(stream);
}

Platform::Async<void> ConcurrencyLimiter::Counter::release() {
    co_await enter();
    --m_inflightCount;
    // The count goes down and up in one step here, so no caller arriving meanwhile can take
    // the slot from the longest-waiting one.
    if (m_inflightCount < m_concurrency && !m_pending.empty()) {
        const Signal::Continuation next = m_pending.front();
        m_pending.pop_front();
        ++m_inflightCount;
        next.finish();
    }
}

Platform::Async<int> ConcurrencyLimiter::Counter::inflight() {
    co_await enter();
    co_return m_inflightCount;
}

Platform::Async<int> ConcurrencyLimiter::Counter::pendingCount() {
    co_await enter();
    co_return static_cast<int>(m_pending.size());
}

} // namespace Utilities
