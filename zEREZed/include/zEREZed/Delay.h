#pragma once

#include <functional>

namespace zEREZed {

/// Runs `closure` on the main (GUI) thread `seconds` from now (rounded up to whole
/// milliseconds). Callable from any thread; needs the application's event loop. `seconds`
/// must be finite and its nanoseconds must fit 64 bits.
void delay(double seconds, std::function<void()> closure);

} // namespace zEREZed
