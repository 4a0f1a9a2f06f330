#pragma once

#include <QString>

namespace zEREZed {

/// Seconds of a SMIL clock value: a full clock value "H:MM:SS[.f]", a partial one "MM:SS[.f]"
/// (minutes and seconds below 60), or a time count "<n>[.f]" with the unit "h", "min", "s"
/// or "ms" (seconds without one). Spaces and tabs around the text are ignored. Anything
/// else is 0. Any thread.
double clockValueToSeconds(const QString& text);

} // namespace zEREZed
