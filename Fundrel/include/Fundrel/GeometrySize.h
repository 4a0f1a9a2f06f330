#pragma once

#include <QSizeF>

// Arithmetic on sizes. Comparisons follow the floating-point rules: one with NaN is false.
namespace Fundrel {

bool isSquared(QSizeF size);
bool isHorizontal(QSizeF size);
bool isVertical(QSizeF size);

/// The size scaled so that its longer side is `boxSize` (enlarging or shrinking); the
/// other side is rounded to the nearest whole number, halves away from zero.
QSizeF fitIn(QSizeF size, double boxSize);
QSizeF ceiled(QSizeF size);
QSizeF floored(QSizeF size);
/// (height, width).
QSizeF inverted(QSizeF size);
double area(QSizeF size);
double biggestSide(QSizeF size);
double smallestSide(QSizeF size);
/// width / height; 0 when that is not a number (0 / 0), infinite as it comes (5 / 0).
double ratio(QSizeF size);
/// True when the size fits into `other` upright or turned by a quarter.
bool fitsInSize(QSizeF size, QSizeF other);
bool notEqualTo(QSizeF size, QSizeF other);
/// Each side that is not at least 0 (negative or NaN) becomes 0.
QSizeF nonNegative(QSizeF size);
QSizeF multiplyValues(QSizeF size, double by);
QSizeF divideValues(QSizeF size, double by);
bool containsNaN(QSizeF size);

/// The value clamped to [minimum, maximum]; a NaN value gives the minimum (or the maximum
/// when that is smaller).
double rangedBetween(double value, double minimum, double maximum);

} // namespace Fundrel
