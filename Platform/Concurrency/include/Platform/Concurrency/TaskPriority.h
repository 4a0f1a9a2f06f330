#pragma once

#include <cstdint>

namespace Platform {

/// The priority of a task. The cooperative pool runs queued jobs of a higher priority
/// first; serial executors (actors) keep their jobs in arrival order whatever the priority.
/// The aliases mirror the platform's names (`userInitiated` is `high`, `utility` is `low`).
enum class TaskPriority : std::uint8_t {
    background = 9,
    low = 17,
    utility = 17,
    medium = 21,
    high = 25,
    userInitiated = 25,
};

} // namespace Platform
