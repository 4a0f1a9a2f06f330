#include <Utilities/AnalyticsTracker.h>

namespace Utilities {

std::shared_ptr<AnalyticsTracker> AnalyticsTrackerWrapper::tracker() const {
    std::lock_guard lock(m_mutex);
    return m_tracker;
}

void AnalyticsTrackerWrapper::configure(std::shared_ptr<AnalyticsTracker> tracker) {
    std::shared_ptr<AnalyticsTracker> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_tracker, std::move(tracker));
    }
}

AnalyticsTrackerWrapper& analytics() {
    static AnalyticsTrackerWrapper shared;
    return shared;
}

} // namespace Utilities
