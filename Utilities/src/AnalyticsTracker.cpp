/*
 * Holds the process's single analytics wrapper, built on first use.
 */
#include <Utilities/AnalyticsTracker.h>

namespace Utilities {

AnalyticsTrackerWrapper& analytics() {
    static AnalyticsTrackerWrapper shared;
    return shared;
}

} // namespace Utilities
