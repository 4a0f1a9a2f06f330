#pragma once

#include <QString>

// Time spans in seconds (doubles). Any thread.
namespace Fundrel {

inline constexpr double oneYear = 31536000; // 365 days
inline constexpr double oneDay = 86400;
inline constexpr double oneHour = 3600;
inline constexpr double oneMinute = 60;
inline constexpr double oneSecond = 1;

/// The span of that many days, hours, minutes or seconds, in seconds.
double days(qint64 count);
double hours(qint64 count);
double minutes(qint64 count);
double seconds(qint64 count);

/// Whole days in the span, cut toward zero. A span that is not a number gives 0; one beyond
/// the 64-bit range gives the nearest 64-bit value.
qint64 inDays(double interval);

/// The span as a clock: "00:59" (minutes and seconds) under an hour, "01:00:00" from an
/// hour on, each field padded to two digits and rounded to the second; a negative span
/// has a leading "-". A span that is not finite, or has no 64-bit count of seconds, gives ''.
QString formattedString(double interval);

} // namespace Fundrel
