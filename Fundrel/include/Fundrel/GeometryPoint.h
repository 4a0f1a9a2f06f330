#pragma once

#include <QPointF>

// Arithmetic on points.
namespace Fundrel {

QPointF add(QPointF point, QPointF other);
/// The point minus the other.
QPointF substract(QPointF point, QPointF other);
/// (-x, -y).
QPointF reverse(QPointF point);
QPointF reverseXSign(QPointF point);
QPointF reverseYSign(QPointF point);
QPointF multiplyValues(QPointF point, double by);
QPointF multiply(QPointF point, double xBy, double yBy);
/// Component by component.
QPointF divide(QPointF point, QPointF by);
QPointF divide(QPointF point, double by);
/// The distance from the origin.
double module(QPointF point);
bool containsNaN(QPointF point);
bool containsInfinite(QPointF point);

} // namespace Fundrel
