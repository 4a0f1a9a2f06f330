#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>

// Rectangles. "Standardised" means with a non-negative width and height (the origin moved
// accordingly), which min, max and mid values use.
namespace Fundrel {

/// At the origin, with the given size.
QRectF rect(QSizeF size);
QRectF rect(double width, double height);
/// Centred on `center`.
QRectF rect(QPointF center, QSizeF size);
/// The smallest rectangle holding all the points; an empty list gives (0, 0, 0, 0).
QRectF rect(const QList<QPointF>& points);

/// (mid x, mid y).
QPointF center(const QRectF& rect);
double area(const QRectF& rect);
/// All four values times `by`.
QRectF multiplyValues(const QRectF& rect, double by);
/// The size times `scale`; the origin stays.
QRectF scaledBy(const QRectF& rect, double scale);
/// The size times `scale`, the centre staying where it is.
QRectF scaledFromCenterBy(const QRectF& rect, double scale);
QRectF withSizeFloored(const QRectF& rect);
/// All four values rounded down.
QRectF wholePoints(const QRectF& rect);
/// (x, y, height, width).
QRectF invertedSize(const QRectF& rect);
/// The standardised rectangle moved by (x, y).
QRectF translating(const QRectF& rect, double x, double y);
/// (min x, min y), (max x, min y), (max x, max y), (min x, max y).
std::array<QPointF, 4> vertices(const QRectF& rect);
/// The function applied to x, y, width and height, in that order.
QRectF applyToAllValues(const QRectF& rect, const std::function<double(double)>& transform);
bool containsNaN(const QRectF& rect);
/// "x: 6.0, y: 0.0, width: 4.0, height: 2.0" for the standardised rectangle, each number
/// the shortest text that reads back to it ("10.0", "0.1", "1e+16").
QString description(const QRectF& rect);

/// The shortest text that reads back to the same double, a whole value ending in ".0",
/// with an exponent below 1e-4 and from 1e16 on ("1e+16", "1.5e-05"); "nan", "inf".
QString doubleDescription(double value);

} // namespace Fundrel
