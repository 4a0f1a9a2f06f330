#pragma once

#include <QString>

namespace zEREZed {

/// Seconds of a SMIL clock value: "H:MM:SS.mmm", "H:MM:SS", "M:SS.mmm", "M:SS", "S.mmm"
/// (fields within their ranges), or a time count "<n>ms", "<n>h", "<n>min". Spaces and tabs
/// around the text are ignored. Anything else is 0. Any thread.
double clockValueToSeconds(const QString& text);

} // namespace zEREZed
