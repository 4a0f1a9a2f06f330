/*
 * Turns an archive's raw entry names and packed timestamps into Qt values; a date is forced into
 * range field by field and then built in UTC.
 */
#include "Common/EntryNames.h"

#include <Fundrel/StringPath.h>

#include <QTimeZone>

#include <algorithm>

namespace FilePacking::detail {

QString lastPathComponent(const QString& name)
{
    return Fundrel::lastPathComponent(name);
}

QDateTime dateFromMSDOSFormat(std::uint32_t word)
{
    const int year = 1980 + int((word >> 25) & 0x7F);
    const int month = std::clamp(int((word >> 21) & 0x0F), 1, 12);
    const int day = std::clamp(int((word >> 16) & 0x1F), 1, 31);
    const int hour = std::min(int((word >> 11) & 0x1F), 23);
    const int minute = std::min(int((word >> 5) & 0x3F), 59);
    const int second = std::min(int(word & 0x1F) * 2, 59);
    QDate date(year, month, 1);
    // Day 31 stored with February 2023 becomes the 28th: from the 1st, the date moves min(31, 28)
    // - 1 = 27 days.
    date = date.addDays(std::min(day, date.daysInMonth()) - 1);
    return QDateTime(date, QTime(hour, minute, second), QTimeZone::utc());
}

} // namespace FilePacking::detail
