#pragma once

#include <Platform/Logger.h>

#include <atomic>
#include <optional>

namespace Platform::detail {

/// Number of live captures that turn the debug level on.
std::atomic<int>& debugEnablingCaptures();

/// The level of the entry that `Logger` is handing to Qt on this thread, if any, so that a
/// capture can tell notice from info.
std::optional<LogLevel>& levelBeingLogged();

} // namespace Platform::detail
