#include <Fundrel/Dates.h>
#include <Fundrel/Integers.h>

#include <Lexora/L10nGlobal.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace Fundrel;
namespace Words = Lexora::L10nGlobal::Date;

namespace {

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

QDateTime secondsAgo(double seconds)
{
    return QDateTime::currentDateTimeUtc().addMSecs(-qint64(seconds * 1000));
}

} // namespace

TEST(MSDOSDate, ReadsTheFieldsAsLocalTime)
{
    EXPECT_EQ(date(0x58B16DAF).toLocalTime(), local(2024, 5, 17, 13, 45, 30));
    EXPECT_EQ(date(0x58B16DAF).timeSpec(), Qt::UTC);
}

TEST(MSDOSDate, CarriesFieldsOutsideTheirRange)
{
    EXPECT_EQ(date(0).toLocalTime(), local(1979, 11, 30));
    // 2024-05-17 13:45 with a second field of 31 (62 seconds).
    EXPECT_EQ(date(0x58B16DBF).toLocalTime(), local(2024, 5, 17, 13, 46, 2));
    // Every field at its largest: year 2107, month 15, day 31, 31:63:62.
    EXPECT_EQ(date(0xFFFFFFFF).toLocalTime(), local(2108, 4, 1, 8, 4, 2));
}

TEST(MSDOSDate, CountsOnThroughASkippedHour)
{
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 2024-03-31 02:30:00, in the hour Berlin skips.
    const QDateTime skipped = date((44u << 25) | (3u << 21) | (31u << 16) | (2u << 11) | (30u << 5));
    EXPECT_EQ(skipped, QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(startOfWeek(skipped).toLocalTime(), local(2024, 3, 25));
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}

TEST(ElapsedTime, ChoosesTheLargestWholeUnit)
{
    EXPECT_EQ(elapsedTimeString(secondsAgo(10), false), Words::recently());
    EXPECT_EQ(elapsedTimeString(secondsAgo(59.9), true), Words::Seconds::ago(59));
    EXPECT_EQ(elapsedTimeString(secondsAgo(60), true), Words::Minutes::ago(1));
    EXPECT_EQ(elapsedTimeString(secondsAgo(3600), false), Words::Hours::ago(1));
    EXPECT_EQ(elapsedTimeString(secondsAgo(86400 + 59 * 60 + 59), false), Words::Days::ago(1));
    EXPECT_EQ(elapsedTimeString(secondsAgo(-120), false), Words::recently());
    EXPECT_EQ(elapsedTimeString(secondsAgo(-120.5), true), Words::Seconds::ago(-120));
    EXPECT_EQ(elapsedTimeString(QDateTime(), false), Words::recently());
}

TEST(DateComparison, JudgesWholeSeconds)
{
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1000000000100, Qt::UTC);
    EXPECT_EQ(occurred(base, base.addMSecs(400)), DateOccurrenceComparison::simultaneously);
    EXPECT_EQ(occurred(base, base.addMSecs(900)), DateOccurrenceComparison::before);
    EXPECT_EQ(occurred(base.addSecs(1), base), DateOccurrenceComparison::after);
    const QDateTime before1970 = QDateTime::fromMSecsSinceEpoch(-400, Qt::UTC);
    EXPECT_EQ(occurred(before1970, QDateTime::fromMSecsSinceEpoch(400, Qt::UTC)),
              DateOccurrenceComparison::simultaneously);
}

TEST(DateTexts, UseTheirFixedForms)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(iso8601String(QDateTime(QDate(2024, 5, 17), QTime(11, 45, 30, 600), Qt::UTC)),
              QStringLiteral("2024-05-17T11:45:30Z"));
    EXPECT_EQ(monthAndYearString(local(2024, 5, 17, 12)), QStringLiteral("May 2024"));
    EXPECT_EQ(localeBasedString(local(2024, 12, 30, 12)), QStringLiteral("December 30, 2024"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(localeBasedString(local(2024, 12, 30, 12)), QStringLiteral("30. Dezember 2024"));
    QLocale::setDefault(QLocale::system());
}

TEST(DatePeriods, StartAtLocalMidnight)
{
    // Monday 30 December 2024 begins ISO week 1 of 2025.
    EXPECT_EQ(startOfWeek(local(2025, 1, 2, 15)).toLocalTime(), local(2024, 12, 30));
    EXPECT_EQ(startOfWeek(local(2024, 12, 30, 0)).toLocalTime(), local(2024, 12, 30));
    EXPECT_EQ(startOfWeek(local(2025, 1, 5, 23, 59)).toLocalTime(), local(2024, 12, 30));
    EXPECT_EQ(startOfMonth(local(2024, 2, 29, 10)).toLocalTime(), local(2024, 2, 1));
    EXPECT_EQ(startOfYear(local(2024, 7, 4, 10)).toLocalTime(), local(2024, 1, 1));
}

TEST(Integers, CountDigitsExactly)
{
    const std::pair<qint64, int> cases[] = {
        {0, 1}, {-9, 1}, {10, 2}, {999999999999999, 15}, {1000000000000000, 16},
        {999999999999999999, 18}, {std::numeric_limits<qint64>::max(), 19}, {std::numeric_limits<qint64>::min(), 19},
    };
    for (const auto& [value, digits] : cases)
        EXPECT_EQ(digitsCount(value), digits) << value;
}

TEST(Integers, PadWithZeros)
{
    const std::tuple<qint64, int, QString> cases[] = {
        {0, 1, "0"}, {0, 3, "000"}, {123, 2, "123"}, {-123, 3, "-123"}, {-5, 3, "-05"},
        {7, 15, "000000000000007"}, {12345678901, 15, "000012345678901"},
        {std::numeric_limits<qint64>::min(), 21, "-09223372036854775808"},
    };
    for (const auto& [value, width, expected] : cases)
        EXPECT_EQ(zeroLeadingString(value, width), expected) << value << " " << width;
}

TEST(Integers, DrawAndClampWithinBounds)
{
    for (int i = 0; i < 100; ++i) {
        const qint64 value = Fundrel::random(-3, 3);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 3);
    }
    const qint64 full = Fundrel::random(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    (void)full;
    EXPECT_EQ(Fundrel::random(5, 2), 5);
    EXPECT_EQ(clamped(5, 1, 10), 5);
    EXPECT_EQ(clamped(-5, 1, 10), 1);
    EXPECT_EQ(clamped(50, 1, 10), 10);
}
