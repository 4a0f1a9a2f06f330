#include <Fundrel/Dates.h>

#include "detail/Numbers.h"

#include <Lexora/L10nGlobal.h>

#include <QLocale>

#include <cmath>

namespace Fundrel {

namespace {

constexpr qint64 secondsPerDay = 86400;

// The first moment of the day, also where a clock change skips midnight.
QDateTime localMidnight(QDate day)
{
    return day.startOfDay(Qt::LocalTime).toUTC();
}

} // namespace

const QCalendar& gregorianCalendar()
{
    static const QCalendar calendar(QCalendar::System::Gregorian);
    return calendar;
}

QDateTime date(quint32 MSDOSFormat)
{
    const int year = int(MSDOSFormat >> 25) + 1980;
    const int month = int((MSDOSFormat >> 21) & 0xF);
    const int day = int((MSDOSFormat >> 16) & 0x1F);
    const qint64 hour = (MSDOSFormat >> 11) & 0x1F;
    const qint64 minute = (MSDOSFormat >> 5) & 0x3F;
    const qint64 second = (MSDOSFormat & 0x1F) * 2;

    // Lenient calendar arithmetic on the wall clock: 1 January of the year, then the
    // months, the days, and the time of day carried into whole days.
    const qint64 timeOfDay = hour * 3600 + minute * 60 + second;
    const QDate calendarDay = QDate(year, 1, 1, gregorianCalendar())
                                  .addMonths(month - 1)
                                  .addDays(day - 1 + timeOfDay / secondsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(timeOfDay % secondsPerDay) * 1000);
    const QDateTime local(calendarDay, time, Qt::LocalTime);
    if (local.isValid())
        return local.toUTC();
    // A time the clock skips (a change to summer time) counts on from the start of the day,
    // as lenient calendar arithmetic does: 02:30 in a skipped hour is 03:30.
    return calendarDay.startOfDay(Qt::LocalTime).addSecs(timeOfDay % secondsPerDay).toUTC();
}

double elapsedTime(const QDateTime& date)
{
    if (!date.isValid())
        return 0;
    return double(QDateTime::currentMSecsSinceEpoch() - date.toMSecsSinceEpoch()) / 1000.0;
}

QString elapsedTimeString(const QDateTime& date, bool showSeconds)
{
    namespace Words = Lexora::L10nGlobal::Date;
    const double elapsed = elapsedTime(date);
    if (elapsed < 60)
        return showSeconds ? Words::Seconds::ago(detail::truncatedToInt64(elapsed)) : Words::recently();
    if (elapsed < 3600)
        return Words::Minutes::ago(detail::truncatedToInt64(elapsed / 60));
    if (elapsed < double(secondsPerDay))
        return Words::Hours::ago(detail::truncatedToInt64(elapsed / 3600));
    return Words::Days::ago(detail::truncatedToInt64(elapsed / double(secondsPerDay)));
}

DateOccurrenceComparison occurred(const QDateTime& date, const QDateTime& after)
{
    // Integer division cuts toward zero, before 1970 as after.
    const qint64 mine = date.toMSecsSinceEpoch() / 1000;
    const qint64 other = after.toMSecsSinceEpoch() / 1000;
    if (mine < other)
        return DateOccurrenceComparison::before;
    if (mine > other)
        return DateOccurrenceComparison::after;
    return DateOccurrenceComparison::simultaneously;
}

QString monthAndYearString(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime(), QStringLiteral("MMM yyyy"));
}

QString iso8601String(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()), Qt::UTC)
        .toString(Qt::ISODate);
}

QDateTime startOfWeek(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    return localMidnight(day.addDays(1 - day.dayOfWeek()));
}

QDateTime startOfMonth(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    return localMidnight(QDate(day.year(), day.month(), 1));
}

QDateTime startOfYear(const QDateTime& date)
{
    return localMidnight(QDate(date.toLocalTime().date().year(), 1, 1));
}

} // namespace Fundrel
