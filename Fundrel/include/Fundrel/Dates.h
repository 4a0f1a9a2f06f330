#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QString>

// Dates (QDateTime, returned in UTC): MS-DOS timestamps, relative-time words, fixed-format
// texts and the starts of periods. Any thread; the texts read the current locale and time
// zone, the relative words the clock.
namespace Fundrel {

/// Field masks of the 32-bit MS-DOS date-and-time word (date in the high half).
inline constexpr quint32 kYearMask = 0xFE000000;   // 1980 + field
inline constexpr quint32 kMonthMask = 0x1E00000;
inline constexpr quint32 kDayMask = 0x1F0000;
inline constexpr quint32 kHourMask = 0xF800;
inline constexpr quint32 kMinuteMask = 0x7E0;
inline constexpr quint32 kSecondMask = 0x1F;      // field x 2

/// Where a date stands relative to another, judged by whole seconds since 1970.
enum class DateOccurrenceComparison { before, simultaneously, after };

/// The process's Gregorian calendar (its dates are read in the system's time zone).
const QCalendar& gregorianCalendar();

/// The date of an MS-DOS word, in local time of the system's time zone. No field is
/// validated: out-of-range values carry over (month 0 is December of the year before,
/// day 0 the last day of the month before, 62 seconds the next minute and 2 seconds).
QDateTime date(quint32 MSDOSFormat);

/// Seconds elapsed since the date (negative for a future date). An invalid date gives 0.
double elapsedTime(const QDateTime& date);

/// "Recently" (or the seconds phrase when `showSeconds`) under a minute, then the minutes,
/// hours or days phrase, counted in whole units cut toward zero; a boundary belongs to the
/// larger unit. A future date counts as under a minute.
QString elapsedTimeString(const QDateTime& date, bool showSeconds);

/// The receiver before, at the same second as, or after the other date.
DateOccurrenceComparison occurred(const QDateTime& date, const QDateTime& after);

/// "MMM yyyy" in the current locale and time zone ("May 2024").
QString monthAndYearString(const QDateTime& date);

/// Two-digit day, full month name and four-digit year, arranged as the current locale
/// arranges them ("December 30, 2024" in American English, "30. Dezember 2024" in German).
QString localeBasedString(const QDateTime& date);

/// Internet date-time in UTC: "2024-05-17T11:45:30Z".
QString iso8601String(const QDateTime& date);

/// Monday 00:00 of the date's ISO 8601 week, in the system's time zone.
QDateTime startOfWeek(const QDateTime& date);
/// The first day of the date's month, 00:00, in the system's time zone.
QDateTime startOfMonth(const QDateTime& date);
/// 1 January of the date's year, 00:00, in the system's time zone.
QDateTime startOfYear(const QDateTime& date);

} // namespace Fundrel
