#include "ReadAloudProgress.h"

namespace host {

QString fragmentId(const QString& fragment) {
    const qsizetype hash = fragment.lastIndexOf(QLatin1Char('#'));
    return hash >= 0 ? fragment.mid(hash + 1) : fragment;
}

StallGuard::StallGuard(std::chrono::nanoseconds limit, std::function<void()> stalled)
    : m_limit(limit), m_stalled(std::move(stalled)) {}

void StallGuard::observe(const ReadingProgress& now) {
    // Standing still: the wait goes on (or, once told, stays told).
    if (m_last && *m_last == now && !now.speaking) {
        return;
    }
    m_last = now;
    m_timer.start(m_limit, [this] {
        if (m_stalled) {
            m_stalled();
        }
    });
}

} // namespace host
