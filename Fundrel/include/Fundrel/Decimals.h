#pragma once

// Cutting floating-point values to a number of decimal places. Any thread.
//
// A value whose scaled form has no 64-bit integer (not a number, infinite, or too large
// to carry decimals at all) comes back unchanged.
namespace Fundrel {

/// The value cut toward zero to `places` decimals (-1.25 gives -1.2 with one place). The
/// scale 10^places is computed in single precision, as the platform's graphics type does.
double truncateToDecimals(double value, int places);
float truncateToDecimals(float value, int places);

/// The value cut downward to `places` decimals (-1.25 gives -1.3 with one place).
double roundDownToDecimals(double value, int places);
float roundDownToDecimals(float value, int places);

} // namespace Fundrel
