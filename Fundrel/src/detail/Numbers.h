#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

// Conversions from double to 64-bit integers that stay defined for every double.
namespace Fundrel::detail {

/// True when the double is finite and its whole part has a signed 64-bit form.
inline bool fitsInt64(double value)
{
    // -2^63 is the least value; 2^63 the first one beyond the range.
    return std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

/// The value cut toward zero; not a number gives 0, values beyond the range the nearest
/// 64-bit value.
inline qint64 truncatedToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (!fitsInt64(value))
        return value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return qint64(value);
}

} // namespace Fundrel::detail
