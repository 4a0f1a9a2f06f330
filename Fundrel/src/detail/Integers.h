#pragma once

#include <QStringView>

#include <optional>

namespace Fundrel::detail {

/// The signed 64-bit value of a text of ASCII digits, with an optional leading "+" or "-"
/// when `allowSign`; no value for anything else (empty text, other characters, a value
/// beyond 64 bits).
std::optional<qint64> parseAsciiInteger(QStringView text, bool allowSign);

} // namespace Fundrel::detail
