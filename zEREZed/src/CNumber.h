#pragma once

#include <QString>

#include <optional>

namespace zEREZed::detail {

/// A decimal number written in the C locale (sign, digits, optional fraction and exponent)
/// that makes up the whole text; absent for anything else, white space, "inf" and "nan"
/// included, and for values that do not fit a double.
std::optional<double> parseCNumber(const QString& text);

} // namespace zEREZed::detail
