/*
 * Builds, measures, transforms and prints rectangles. A QRectF may have a negative width or
 * height, and the functions differ in how they treat one: center, translating, vertices and
 * description first pass it through standardised, while area, invertedSize and the plain scaling
 * and rounding functions work on the stored numbers. The text form relies on doubleDescription,
 * whose output does not depend on the locale.
 */
#include <Fundrel/GeometryRect.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Fundrel {

namespace {

// The rectangle with a non-negative width and height, the origin moved accordingly.
QRectF standardised(const QRectF& rect)
{
    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return QRectF(x, y, width, height);
}

} // namespace

QRectF rect(QSizeF size)
{
    return QRectF(QPointF(0, 0), size);
}

QRectF rect(double width, double height)
{
    return QRectF(0, 0, width, height);
}

QRectF rect(QPointF center, QSizeF size)
{
    return QRectF(center.x() - size.width() * 0.5, center.y() - size.height() * 0.5, size.width(), size.height());
}

// The smallest rectangle around the points. All four edges start at the first point and only move
// outwards, so a single point gives a rectangle of zero size at that point.
QRectF rect(const QList<QPointF>& points)
{
    // first() below needs a non-empty list.
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    double left = points.first().x();
    double right = left;
    double top = points.first().y();
    double bottom = top;
    for (const QPointF& point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// Gives the same middle whichever corner the rectangle starts from: x 10 with width -4 becomes x 6
// with width 4, so the centre is at 8.
QPointF center(const QRectF& rect)
{
    const QRectF s = standardised(rect);
    return QPointF(s.x() + s.width() * 0.5, s.y() + s.height() * 0.5);
}

double area(const QRectF& rect)
{
    return rect.width() * rect.height();
}

QRectF multiplyValues(const QRectF& rect, double by)
{
    return QRectF(rect.x() * by, rect.y() * by, rect.width() * by, rect.height() * by);
}

// The origin stays where it is, unlike in multiplyValues, which scales it too.
QRectF scaledBy(const QRectF& rect, double scale)
{
    return QRectF(rect.x(), rect.y(), rect.width() * scale, rect.height() * scale);
}

QRectF scaledFromCenterBy(const QRectF& rect, double scale)
{
    const QRectF s = standardised(rect);
    const double width = rect.width() * scale;
    const double height = rect.height() * scale;
    // Half of the growth is taken off the origin, so the middle stays in place: x 10 and width 20
    // scaled by 0.5 give width 10 and x 10 - (10 - 20) * 0.5 = 15.
    return QRectF(rect.x() - (width - s.width()) * 0.5, rect.y() - (height - s.height()) * 0.5, width, height);
}

QRectF withSizeFloored(const QRectF& rect)
{
    return QRectF(rect.x(), rect.y(), std::floor(rect.width()), std::floor(rect.height()));
}

// Each value is floored on its own, so the far edge can move by more than one: x 1.5 with width
// 2.7 ends at 4.2, the result at 1 + 2 = 3.
QRectF wholePoints(const QRectF& rect)
{
    return QRectF(std::floor(rect.x()), std::floor(rect.y()), std::floor(rect.width()), std::floor(rect.height()));
}

QRectF invertedSize(const QRectF& rect)
{
    return QRectF(rect.x(), rect.y(), rect.height(), rect.width());
}

QRectF translating(const QRectF& rect, double x, double y)
{
    const QRectF s = standardised(rect);
    return QRectF(s.x() + x, s.y() + y, s.width(), s.height());
}

// The corners go round the outline from the smallest x and y, so neighbours in the array share an
// edge.
std::array<QPointF, 4> vertices(const QRectF& rect)
{
    const QRectF s = standardised(rect);
    const double minX = s.x();
    const double minY = s.y();
    const double maxX = s.x() + s.width();
    const double maxY = s.y() + s.height();
    return {QPointF(minX, minY), QPointF(maxX, minY), QPointF(maxX, maxY), QPointF(minX, maxY)};
}

QRectF applyToAllValues(const QRectF& rect, const std::function<double(double)>& transform)
{
    // Separate statements fix the order of the calls, which matters to a transform that keeps
    // state; constructor arguments could be evaluated in any order.
    const double x = transform(rect.x());
    const double y = transform(rect.y());
    const double width = transform(rect.width());
    const double height = transform(rect.height());
    return QRectF(x, y, width, height);
}

bool containsNaN(const QRectF& rect)
{
    return std::isnan(rect.x()) || std::isnan(rect.y()) || std::isnan(rect.width()) || std::isnan(rect.height());
}

QString description(const QRectF& rect)
{
    const QRectF s = standardised(rect);
    return QStringLiteral("x: %1, y: %2, width: %3, height: %4")
        .arg(doubleDescription(s.x()), doubleDescription(s.y()), doubleDescription(s.width()),
             doubleDescription(s.height()));
}

QString doubleDescription(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // The shortest digits that read back to the value, in scientific form: "d.ddde±x".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    // stoi accepts the leading sign, so "+03" reads as 3.
    const int exponent = std::stoi(scientific.substr(e + 1));
    const bool negative = scientific.front() == '-';
    std::string digits = scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());

    std::string text;
    // Plain notation serves exponents from -4 to 15. Outside that the exponent is written with a
    // sign and at least two digits: 1e16 gives "1e+16" and 0.00005 gives "5e-05".
    if (exponent < -4 || exponent >= 16) {
        text = digits.substr(0, 1);
        if (digits.size() > 1)
            text += '.' + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        const std::string magnitude = std::to_string(std::abs(exponent));
        text += (magnitude.size() < 2 ? "0" : "") + magnitude;
    } else if (exponent < 0) {
        // For 0.00012 the exponent is -4 and the digits are "12", so three zeros go in between.
        text = "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // The number of digits before the point. 1234.5 has exponent 3, so "12345" splits after
        // four; 100 has the single digit "1", padded to "100.0".
        const size_t whole = size_t(exponent) + 1;
        if (digits.size() <= whole)
            text = digits + std::string(whole - digits.size(), '0') + ".0";
        else
            text = digits.substr(0, whole) + '.' + digits.substr(whole);
    }
    return QString::fromStdString((negative ? "-" : "") + text);
}

} // namespace Fundrel
