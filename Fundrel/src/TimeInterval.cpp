/*
 * Converts day, hour and minute counts to seconds, turns seconds back into whole days, and writes
 * an interval as clock text.
 */
#include <Fundrel/TimeInterval.h>

#include "detail/Numbers.h"

#include <cmath>

namespace Fundrel {

double days(qint64 count)
{
    // The count becomes a double first, so a large one cannot overflow an integer product.
    return double(count) * 24 * 60 * 60;
}

double hours(qint64 count)
{
    return double(count) * 60 * 60;
}

double minutes(qint64 count)
{
    return double(count) * 60;
}

double seconds(qint64 count)
{
    return double(count);
}

qint64 inDays(double interval)
{
    return detail::truncatedToInt64(interval / 60 / 60 / 24);
}

QString formattedString(double interval)
{
    const double rounded = std::round(std::fabs(interval));
    if (!detail::fitsInt64(rounded))
        return QString();
    qint64 total = qint64(rounded);
    const qint64 secondsPart = total % 60;
    const qint64 minutesPart = total / 60 % 60;
    const qint64 hoursPart = total / 3600;
    const auto field = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString text = field(minutesPart) + u':' + field(secondsPart);
    // The unrounded interval picks the layout: 3599.5 gives a total of 3600 and hoursPart 1, yet
    // keeps two fields and reads "60:00".
    if (std::fabs(interval) >= 3600)
        text = field(hoursPart) + u':' + text;
    else if (hoursPart > 0) // 3599.5 seconds round up to a whole hour
        text = field(hoursPart * 60 + minutesPart) + u':' + field(secondsPart);
    // An interval of -0.4 rounds to 0 and gets no minus sign.
    return (interval < 0 && total != 0 ? QStringLiteral("-") : QString()) + text;
}

} // namespace Fundrel
