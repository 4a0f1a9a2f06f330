/*
 * Pins how byte counts are read and written, how time intervals convert and print, and how numbers
 * are cut to decimals. Tables of inputs and expected results cover the usual forms as well as
 * limits, NaN and infinity.
 */
#include <Fundrel/ByteCountFormatter.h>
#include <Fundrel/Decimals.h>
#include <Fundrel/TimeInterval.h>

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Fundrel;

namespace {

// Number texts in a fixed form, whatever the machine's locale.
class CLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // The default locale is shared by the whole process, so it is set back for the tests that
    // follow.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

TEST(ByteCount, ReadsTheFirstCountWrittenWithItsUnit)
{
    // Units are powers of 1024 and a comma is a decimal mark: 1.234 * 1024 = 1263.6 is cut to
    // 1263. 8589934592 GB is 2^63 bytes, one beyond the range. For 8589934591.9 the nearest double
    // gives a multiple of 1024 bytes, hence the odd-looking result.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {"1.5 MB", 1572864},
        {"1,5 MB", 1572864},
        {"2 GB", 2147483648},
        {"size: 3 KB", 3072},
        {"1,234 KB", 1263},
        {"1 KiB or 2 MB", 1024},
        {"2 MiB", 2097152},
        {"1,024.5 KB", std::nullopt},
        {"1.5MB", std::nullopt},
        {"1.5  MB", std::nullopt},
        {"1 kb", std::nullopt},
        {"5 TB", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999 GB", std::nullopt},
        {"8589934592 GB", std::nullopt},
        {"8589934591.9 GB", 9223372036747401216},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ByteCountFormatter::bytes(text), expected) << text.toStdString();
}

TEST_F(CLocale, ByteCountTextsChooseTheirUnit)
{
    // Rounding can carry into the next unit: 1048575 bytes are 1023.999 KB and read "1 MB". The
    // least value is included because its magnitude has no positive qint64.
    const std::pair<qint64, QString> cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {512, "512 bytes"},
        {1024, "1 KB"},
        {12 * 1024 + 100, "12 KB"},
        {1572864, "1.5 MB"},
        {1024 * 1024 - 1, "1 MB"},
        {qint64(1.46 * 1024 * 1024 * 1024), "1.46 GB"},
        {-2048, "-2 KB"},
        {std::numeric_limits<qint64>::max(), "8 EB"},
        {std::numeric_limits<qint64>::min(), "-8 EB"},
    };
    for (const auto& [size, expected] : cases)
        EXPECT_EQ(ByteCountFormatter::formatted(size), expected) << size;
}

TEST(TimeInterval, CountsSpansInSeconds)
{
    EXPECT_EQ(days(2), 172800);
    EXPECT_EQ(hours(1), oneHour);
    EXPECT_EQ(minutes(3), 180);
    // One second short of two days counts as one day, and the cut is toward zero for both signs.
    EXPECT_EQ(inDays(172799), 1);
    EXPECT_EQ(inDays(-172799), -1);
    EXPECT_EQ(inDays(std::nan("")), 0);
    // Results beyond the range stop at the nearest 64-bit limit.
    EXPECT_EQ(inDays(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(inDays(-std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::min());
}

TEST(TimeInterval, FormatsAClockText)
{
    EXPECT_EQ(formattedString(59), QStringLiteral("00:59"));
    EXPECT_EQ(formattedString(3599), QStringLiteral("59:59"));
    EXPECT_EQ(formattedString(3600), QStringLiteral("01:00:00"));
    // 90061 = 25 * 3600 + 60 + 1, so hours run past 24 and do not turn into days.
    EXPECT_EQ(formattedString(90061), QStringLiteral("25:01:01"));
    EXPECT_EQ(formattedString(-61), QStringLiteral("-01:01"));
    EXPECT_EQ(formattedString(std::nan("")), QString());
    EXPECT_EQ(formattedString(1e300), QString());
}

TEST(Decimals, CutTowardZeroOrDownward)
{
    // The two functions differ for negative values: -1.25 goes to -1.2 toward zero and to -1.3
    // downward.
    EXPECT_DOUBLE_EQ(truncateToDecimals(-1.25, 1), -1.2);
    EXPECT_DOUBLE_EQ(roundDownToDecimals(-1.25, 1), -1.3);
    EXPECT_DOUBLE_EQ(truncateToDecimals(3.14159, 2), 3.14);
    EXPECT_FLOAT_EQ(truncateToDecimals(3.14159f, 2), 3.14f);
    EXPECT_FLOAT_EQ(roundDownToDecimals(-1.25f, 1), -1.3f);
    EXPECT_TRUE(std::isnan(truncateToDecimals(std::nan(""), 2)));
    // The value must come back unchanged when scaling has no use or no finite factor: 10^400 is
    // beyond a double.
    EXPECT_EQ(truncateToDecimals(1e300, 2), 1e300);
    EXPECT_EQ(truncateToDecimals(12.5, 400), 12.5);
    EXPECT_EQ(roundDownToDecimals(12.5, 400), 12.5);
}
