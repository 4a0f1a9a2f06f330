#pragma once

#include <QString>

namespace Fundrel {

/// True for exactly four dot-separated decimal numbers 0 to 255 without leading zeros
/// ('01.2.3.4' and a trailing line break are false). Any thread.
bool isAnIPAddress(const QString& string);

/// True when the text, trimmed of white space and line breaks, is one mail address and
/// nothing else (optionally written as a "mailto:" link). Any thread.
bool isValidEmail(const QString& string);

} // namespace Fundrel
