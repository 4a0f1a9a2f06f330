/*
 * Checks two string helpers: a sort key that lower-cases text, pads runs of ASCII digits and folds
 * whitespace and "#" into single spaces, and a regular-expression search. The key is compared
 * first as exact text, then through a case-insensitive QCollator that sorts a list of names by it.
 */
#include <Fundrel/StringSortKey.h>

#include <QCollator>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Fundrel;

TEST(StringSortKey, PadsDigitRunsToFifteenDigits)
{
    // A run shorter than fifteen digits gets leading zeros, so "7" becomes fourteen zeros and a 7.
    // Longer runs pass unchanged, their own leading zeros included.
    const std::pair<QString, QString> cases[] = {
        {"Page 7.jpg", "page 000000000000007.jpg"},
        {"Issue #12", "issue 000000000000012"},
        {"a10b2", "a000000000000010b000000000000002"},
        {"#1", " 000000000000001"},
        {"007", "000000000000007"},
        {"0", "000000000000000"},
        {"12345678901234", "012345678901234"},
        {"123456789012345", "123456789012345"},
        {"12345678901234567890", "12345678901234567890"},
        {"00000000000000000007", "00000000000000000007"},
        {"99999999999999999999x1", "99999999999999999999x000000000000001"},
        {"\u0661\u0662", "\u0661\u0662"},  // Arabic-Indic digits are not padded
        {"\u0661" "2", "\u0661" "2"},      // nor a run that mixes scripts
        {"\U0001F600" "3", "\U0001F600" "000000000000003"},
        {"A\t\n b\u00a0\u2028c", "a b c"},
        {"  x  ", " x "},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(alphabeticallySortable(input), expected) << input.toStdString();
}

TEST(StringSortKey, OrdersPagesNumerically)
{
    // "Page2.jpg" and "page02b.jpg" get the same padded number, so the character after it decides:
    // "." sorts before "b".
    QStringList names{"page10.jpg", "Page2.jpg", "page1.jpg", "page02b.jpg", "page3.jpg"};
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return collator.compare(alphabeticallySortable(a), alphabeticallySortable(b)) < 0;
    });
    EXPECT_EQ(names, (QStringList{"page1.jpg", "Page2.jpg", "page02b.jpg", "page3.jpg", "page10.jpg"}));
}

TEST(StringMatches, IgnoresCaseAndReturnsWholeMatches)
{
    EXPECT_EQ(matches(QStringLiteral("abc xABC"), QStringLiteral("ABC")), (QStringList{"abc", "ABC"}));
    // The result holds the whole match "(2)", not the captured "2".
    EXPECT_EQ(matches(QStringLiteral("name (2).cbz"), QStringLiteral("\\((\\d+)\\)")), QStringList{"(2)"});
    // The unbalanced parenthesis makes the pattern invalid, which yields an empty list.
    EXPECT_EQ(matches(QStringLiteral("abc"), QStringLiteral("(ab")), QStringList{});
    EXPECT_EQ(matches(QStringLiteral("a\u0663b"), QStringLiteral("\\d")), QStringList{"\u0663"});
}
