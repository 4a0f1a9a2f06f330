/*
 * Cuts numbers to a given count of decimal places, toward zero or downward: -1.25 at one place
 * truncates to -1.2 and rounds down to -1.3.
 */
#include <Fundrel/Decimals.h>

#include "detail/Numbers.h"

#include <cmath>

namespace Fundrel {

double truncateToDecimals(double value, int places)
{
    const double scale = double(std::pow(10.0f, float(places)));
    const double scaled = value * scale;
    // A value too large to scale, or a scale that underflowed to 0 for a very negative `places`,
    // returns the input unchanged; dividing by 0 would give NaN or infinity.
    if (!detail::fitsInt64(scaled) || scale == 0)
        return value;
    return double(qint64(scaled)) / scale;
}

float truncateToDecimals(float value, int places)
{
    return float(truncateToDecimals(double(value), places));
}

double roundDownToDecimals(double value, int places)
{
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    if (!std::isfinite(scaled) || scale == 0)
        return value;
    return std::floor(scaled) / scale;
}

float roundDownToDecimals(float value, int places)
{
    return float(roundDownToDecimals(double(value), places));
}

} // namespace Fundrel
