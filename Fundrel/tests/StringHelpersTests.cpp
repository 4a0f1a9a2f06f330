/*
 * These tests describe the string helpers for validation, version comparison, common substrings,
 * trimming and access by character. The functions are free and keep no state between calls, so
 * each check stands alone, and tables are used where many inputs share one rule. Input that has no
 * sensible answer gives an empty optional, which is distinct from an empty string. Positions and
 * trimming work on whole characters as a reader sees them, not on UTF-16 code units.
 */
#include <Fundrel/StringCommonSubstring.h>
#include <Fundrel/StringHelpers.h>
#include <Fundrel/StringValidation.h>
#include <Fundrel/StringVersion.h>

#include <gtest/gtest.h>

using namespace Fundrel;

// Four parts from 0 to 255 are required, without leading zeros. The input ending in a newline
// guards against a pattern closed with "$", which can also match just before a final line break.
TEST(StringValidation, RecognisesDottedQuadAddresses)
{
    const std::pair<QString, bool> cases[] = {
        {"255.255.255.255", true}, {"0.0.0.0", true},   {"192.168.1.20", true}, {"256.1.1.1", false},
        {"01.2.3.4", false},       {"1.2.3", false},    {"1.2.3.4\n", false},   {"1.2.3.4.5", false},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(isAnIPAddress(input), expected) << input.toStdString();
}

// Surrounding whitespace is ignored, but what remains must be one address and nothing else;
// finding an address somewhere in the text is not enough.
TEST(StringValidation, AcceptsExactlyOneMailAddress)
{
    const std::pair<QString, bool> cases[] = {
        {"  reader@example.com \n", true},
        {"first.last+tag@mail.example.org", true},
        {"a@example.com b@example.com", false},
        {"https://example.com", false},
        {"reader@example.com is my address", false},
        {"reader@", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(isValidEmail(input), expected) << input.toStdString();
}

TEST(StringVersion, ReadsAndComparesVersions)
{
    // The digits are joined without their dots, so the number does not order versions: 1.2.3 gives
    // 123 but the shorter 1.10 gives 110.
    EXPECT_EQ(versionInt(QStringLiteral("1.2.3")), 123);
    EXPECT_EQ(versionInt(QStringLiteral("1.10")), 110);
    EXPECT_EQ(versionInt(QStringLiteral("-1.2")), -12);
    EXPECT_EQ(versionInt(QString()), std::nullopt);
    EXPECT_EQ(versionInt(QStringLiteral("1.a")), std::nullopt);
    // The joined digits exceed even a 64-bit integer, so there is no value rather than a wrapped
    // one.
    EXPECT_EQ(versionInt(QStringLiteral("99999999999.99999999999")), std::nullopt);

    // Components are compared as numbers, 10 against 9; compared as text, "1.10" would come before
    // "1.9".
    EXPECT_TRUE(isHigherThan(QStringLiteral("1.10"), QStringLiteral("1.9")));
    EXPECT_TRUE(isLowerThan(QStringLiteral("1.9"), QStringLiteral("1.10")));
    EXPECT_TRUE(isEqualTo(QStringLiteral("2.0"), QStringLiteral("2.0")));
    // When the shared components are equal, the version with a further component is the higher
    // one.
    EXPECT_TRUE(isHigherThanOrEqualTo(QStringLiteral("2.0.1"), QStringLiteral("2.0")));
    EXPECT_FALSE(isHigherThanOrEqualTo(QStringLiteral("2.0"), QStringLiteral("2.0.1")));
    // These components do not fit a signed 64-bit integer, so the comparison must not depend on
    // converting them. The longer run of digits wins, although its first digit is smaller.
    EXPECT_TRUE(isHigherThan(QStringLiteral("1.100000000000000000000"), QStringLiteral("1.99999999999999999999")));
}

TEST(StringCommonSubstring, FindsEveryLongestRunInOrder)
{
    // The run is found at offsets 1 and 4 of the first string and is listed once for each place,
    // without removing duplicates.
    EXPECT_EQ(largestCommonSubString(QStringLiteral("abcxbc"), QStringLiteral("bc")), (QStringList{"bc", "bc"}));
    EXPECT_EQ(largestCommonSubString(QString(), QStringLiteral("a")), QStringList{});
    EXPECT_EQ(largestCommonSubString(QStringLiteral("abc"), QStringLiteral("xyz")), QStringList{});
}

TEST(StringCommonSubstring, FindsTheCommonWholeWords)
{
    // The shared run is " Vol " with the word before it; the spaces at its ends are not part of
    // the result.
    EXPECT_EQ(largestCommonSubwords({"The Saga Vol 1", "Saga Vol 2"}), QStringLiteral("Saga Vol"));
    EXPECT_EQ(largestCommonSubwords({"Sagas 1", "Saga 2"}), QStringLiteral("Saga"));
    EXPECT_EQ(largestCommonSubwords({"Alpha 1", "Beta 2", "Beta 3"}), QStringLiteral("Beta 3"));
    EXPECT_EQ(largestCommonSubwords({}), std::nullopt);
    EXPECT_EQ(largestCommonSubwords({"abc", "xyz"}), std::nullopt);
}

TEST(StringHelpers, JoinAndTrim)
{
    EXPECT_EQ(nilIfEmpty(QString()), std::nullopt);
    // A missing string adds no separator, whereas an empty one is still joined, which leaves the
    // separator at the end.
    EXPECT_EQ(adding(QStringLiteral("a"), std::nullopt, QStringLiteral(", ")), QStringLiteral("a"));
    EXPECT_EQ(adding(QStringLiteral("a"), QString(), QStringLiteral(", ")), QStringLiteral("a, "));
    // A newline is not a space here, so trimming from the right stops at once and the no-break
    // space before it stays.
    EXPECT_EQ(trimmingSpaces(QStringLiteral(" \t a b\u00a0\n")), QStringLiteral("a b\u00a0\n"));
    EXPECT_EQ(trimmingSpacesAndNewLines(QStringLiteral("\n\t a b \r\n\u2028")), QStringLiteral("a b"));
    // The second argument is a set of characters. The emoji takes two code units but is matched as
    // one, and the hyphen between a and b stays because trimming works from the ends.
    EXPECT_EQ(trimming(QStringLiteral("--a-b\U0001F600"), QStringLiteral("-\U0001F600")), QStringLiteral("a-b"));
    EXPECT_EQ(trimming(QStringLiteral("--"), QStringLiteral("-")), QString());
}

TEST(StringHelpers, CharacterOffsetsOutsideTheStringAreRefused)
{
    // Four characters in six code units, so valid offsets are 0 to 3 and an index into the QString
    // would give other results.
    const QString text = QStringLiteral("ae\u0301\U0001F600z"); // a, é (two code units), emoji, z
    EXPECT_EQ(characterAt(text, 1), QStringLiteral("e\u0301"));
    EXPECT_EQ(characterAt(text, 2), QStringLiteral("\U0001F600"));
    EXPECT_EQ(charactersInClosedRange(text, 1, 3), QStringLiteral("e\u0301\U0001F600z"));
    EXPECT_EQ(charactersInRange(text, 0, 2), QStringLiteral("ae\u0301"));
    // A half-open range may start at the end: it is empty but valid, unlike offset 4 for a single
    // character.
    EXPECT_EQ(charactersInRange(text, 4, 4), QString());
    EXPECT_EQ(characterAt(text, 4), std::nullopt);
    EXPECT_EQ(characterAt(text, -1), std::nullopt);
    EXPECT_EQ(charactersInClosedRange(text, 2, 1), std::nullopt);
    EXPECT_EQ(charactersInRange(text, 0, 5), std::nullopt);
    // Turning the closed range into a half-open one by adding 1 to this bound would overflow, so
    // the bound has to be checked first.
    EXPECT_EQ(charactersInClosedRange(text, 0, std::numeric_limits<qsizetype>::max()), std::nullopt);
}
