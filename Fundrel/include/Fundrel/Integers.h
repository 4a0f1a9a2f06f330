#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>

// Integer helpers: digit counts, bounded random numbers, zero-padded text and clamping.
// Any thread.
namespace Fundrel {

/// The number of decimal digits of |value|; 0 has 1 digit. Exact for every 64-bit value,
/// the most negative one (19 digits) included.
int digitsCount(qint64 value);

/// A uniformly random integer from `min` through `max`, both included, over the whole
/// 64-bit range. `max` below `min` gives `min`.
qint64 random(qint64 min, qint64 max);

/// The decimal text of the value padded on the left with "0" to `digits` characters in
/// all; a minus sign stands before the zeros and counts toward the width (-5 with 3 gives
/// '-05'). A value with at least `digits` digits gives its plain text.
QString zeroLeadingString(qint64 value, int digits);

/// The value limited to the closed range [lower, upper] (the larger of the value and
/// `lower`, then the smaller of that and `upper`).
template <typename T>
T clamped(const T& value, const T& lower, const T& upper)
{
    return std::min(std::max(value, lower), upper);
}

} // namespace Fundrel
