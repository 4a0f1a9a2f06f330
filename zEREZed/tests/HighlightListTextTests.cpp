#include <zEREZed/HighlightListText.h>

#include <gtest/gtest.h>

using namespace zEREZed;

TEST(HighlightListText, PassageWithoutMarkupCutAndOnOneLine) {
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("<b>Bold</b> and plain"), QStringLiteral("Bold and plain")},
        {QStringLiteral("one\ntwo\n"), QStringLiteral("onetwo")},
        // The passage as the page showed it: references read once, markup typed in the book kept.
        {QStringLiteral("A &lt; B and C &gt; D"), QStringLiteral("A < B and C > D")},
        {QStringLiteral("&lt;b&gt;typed&lt;/b&gt; &amp;amp; caf&#233; &#x1F600;&nbsp;&copy;"),
         QStringLiteral("<b>typed</b> &amp; caf\u00E9 ") + face + QStringLiteral("\u00A0&copy;")},
        {QStringLiteral("&#0; &#xD800; &#99999999;"), QStringLiteral("&#0; &#xD800; &#99999999;")},
        {QString(300, QLatin1Char('a')), QString(250, QLatin1Char('a'))},
        // The 250th unit starts a pair: the pair is left out rather than cut.
        {QString(249, QLatin1Char('a')) + face + QStringLiteral("bc"), QString(249, QLatin1Char('a'))},
        {QString(248, QLatin1Char('a')) + face + QStringLiteral("bc"), QString(248, QLatin1Char('a')) + face},
    };
    for (const auto& [content, shown] : cases) {
        EXPECT_EQ(highlightListPassage(content), shown) << content.left(20).toStdString();
    }
}

TEST(HighlightListText, DatesInCapitalsWithTheCalendarYear) {
    // 30 December 2024 lies in the first week of 2025: a week-based year would say 2025.
    const QDateTime endOfYear(QDate(2024, 12, 30), QTime(9, 5));
    const std::tuple<QDateTime, const char*, const char*> cases[] = {
        {endOfYear, "MMM dd, YYYY | HH:mm", "DEC 30, 2024 | 09:05"},
        {endOfYear, "MMM dd, yyyy | HH:mm", "DEC 30, 2024 | 09:05"},
        {endOfYear, "d MMMM y", "30 DECEMBER 2024"},
        {QDateTime(QDate(2021, 1, 1), QTime(18, 0)), "MMM dd, YYYY h:mm a", "JAN 01, 2021 6:00 PM"},
        {endOfYear, "'Year' YYYY", "YEAR 2024"},
    };
    for (const auto& [date, pattern, text] : cases) {
        EXPECT_EQ(highlightListDate(date, QString::fromLatin1(pattern)), QString::fromLatin1(text)) << pattern;
    }
}
