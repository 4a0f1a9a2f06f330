#pragma once

#include <functional>

namespace zEREZed {

/// Runs `closure` on the main actor (the GUI thread) `seconds` from now on the runtime's
/// clock (rounded up to whole milliseconds). Callable from any thread. `seconds` must be
/// finite and its nanoseconds must fit 64 bits.
void delay(double seconds, std::function<void()> closure);

} // namespace zEREZed
