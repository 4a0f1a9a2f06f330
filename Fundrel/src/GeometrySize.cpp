/*
 * Compares, fits, rounds and scales sizes, and clamps single numbers. The functions share no state
 * and return new values. Comparisons are exact, without a tolerance for rounding.
 */
#include <Fundrel/GeometrySize.h>

#include <algorithm>
#include <cmath>

namespace Fundrel {

bool isSquared(QSizeF size)
{
    return size.width() == size.height();
}

bool isHorizontal(QSizeF size)
{
    return size.width() > size.height();
}

bool isVertical(QSizeF size)
{
    return size.width() < size.height();
}

// The longer side becomes boxSize and the other follows in proportion, rounded to a whole number:
// 200 by 100 in a box of 50 gives 50 by 25. A smaller size is enlarged.
QSizeF fitIn(QSizeF size, double boxSize)
{
    if (size.width() > size.height())
        return QSizeF(boxSize, std::round(boxSize / size.width() * size.height()));
    return QSizeF(std::round(boxSize / size.height() * size.width()), boxSize);
}

QSizeF ceiled(QSizeF size)
{
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

QSizeF floored(QSizeF size)
{
    return QSizeF(std::floor(size.width()), std::floor(size.height()));
}

QSizeF inverted(QSizeF size)
{
    return QSizeF(size.height(), size.width());
}

double area(QSizeF size)
{
    return size.width() * size.height();
}

double biggestSide(QSizeF size)
{
    return std::max(size.width(), size.height());
}

double smallestSide(QSizeF size)
{
    return std::min(size.width(), size.height());
}

double ratio(QSizeF size)
{
    const double quotient = size.width() / size.height();
    // 0 / 0 is NaN and becomes 0; a positive width over a zero height stays infinite.
    return std::isnan(quotient) ? 0 : quotient;
}

// Either orientation counts: 30 by 10 fits in 10 by 30.
bool fitsInSize(QSizeF size, QSizeF other)
{
    return (other.width() >= size.width() && other.height() >= size.height())
        || (other.height() >= size.width() && other.width() >= size.height());
}

// Stricter than the operators of QSizeF, which compare approximately.
bool notEqualTo(QSizeF size, QSizeF other)
{
    return !(size.width() == other.width() && size.height() == other.height());
}

QSizeF nonNegative(QSizeF size)
{
    // NaN fails the comparison too, so it becomes 0.
    return QSizeF(size.width() >= 0 ? size.width() : 0, size.height() >= 0 ? size.height() : 0);
}

QSizeF multiplyValues(QSizeF size, double by)
{
    return QSizeF(size.width() * by, size.height() * by);
}

QSizeF divideValues(QSizeF size, double by)
{
    return QSizeF(size.width() / by, size.height() / by);
}

bool containsNaN(QSizeF size)
{
    return std::isnan(size.width()) || std::isnan(size.height());
}

// The upper bound is applied last and wins when the bounds are crossed.
double rangedBetween(double value, double minimum, double maximum)
{
    const double lowerBounded = minimum <= value ? value : minimum;
    return maximum < lowerBounded ? maximum : lowerBounded;
}

} // namespace Fundrel
