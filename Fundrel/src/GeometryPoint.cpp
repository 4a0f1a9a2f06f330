/*
 * Component-wise arithmetic on points taken and returned by value, plus a length and two checks
 * for values that are not finite. A zero divisor or an overflow raises no error here: the result
 * then carries infinity or NaN, which containsInfinite and containsNaN let a caller detect.
 */
#include <Fundrel/GeometryPoint.h>

#include <cmath>

namespace Fundrel {

QPointF add(QPointF point, QPointF other)
{
    return QPointF(point.x() + other.x(), point.y() + other.y());
}

QPointF substract(QPointF point, QPointF other)
{
    return QPointF(point.x() - other.x(), point.y() - other.y());
}

QPointF reverse(QPointF point)
{
    return QPointF(-point.x(), -point.y());
}

QPointF reverseXSign(QPointF point)
{
    return QPointF(-point.x(), point.y());
}

QPointF reverseYSign(QPointF point)
{
    return QPointF(point.x(), -point.y());
}

QPointF multiplyValues(QPointF point, double by)
{
    return QPointF(point.x() * by, point.y() * by);
}

QPointF multiply(QPointF point, double xBy, double yBy)
{
    return QPointF(point.x() * xBy, point.y() * yBy);
}

QPointF divide(QPointF point, QPointF by)
{
    return QPointF(point.x() / by.x(), point.y() / by.y());
}

QPointF divide(QPointF point, double by)
{
    return QPointF(point.x() / by, point.y() / by);
}

// The distance from the origin: (3, 4) gives sqrt(9 + 16) = 5.
double module(QPointF point)
{
    return std::sqrt(point.x() * point.x() + point.y() * point.y());
}

bool containsNaN(QPointF point)
{
    return std::isnan(point.x()) || std::isnan(point.y());
}

bool containsInfinite(QPointF point)
{
    return std::isinf(point.x()) || std::isinf(point.y());
}

} // namespace Fundrel
