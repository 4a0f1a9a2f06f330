#include <Platform/StringFormat.h>

#include <QUrl>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// One row of the table below; fits defaults to true, so only the rows with a mismatch spell it
// out.
struct FormatCase {
    const char* format;
    QList<FormatArgument> args;
    const char* expected;
    bool fits = true;
};

} // namespace

TEST(StringFormat, FormatsThePlatformConversionsInTheCLocale) {
    // Two rows worth tracing: "%*d" with {4, 7} takes 4 as the width and 7 as the value, giving
    // three spaces and a 7, and "%2$@ %1$@" picks its arguments by position, so the second comes
    // first. A mismatch still yields text, as "%d items" given a string prints 0.
    const QList<FormatCase> cases = {
        {"plain", {}, "plain"},
        {"100%% sure", {}, "100% sure"},
        {"Disable %@", {QStringLiteral("Wi-Fi")}, "Disable Wi-Fi"},
        {"%s and %s", {"a", QStringLiteral("b")}, "a and b"},
        {"%d|%i|%ld|%lld|%u|%lu", {-1, 2, qint64(3), 4LL, 5u, 6UL}, "-1|2|3|4|5|6"},
        {"%lld", {std::numeric_limits<qint64>::max()}, "9223372036854775807"},
        {"%x %X %o", {255, 255, 8}, "ff FF 10"},
        {"%f", {1.5}, "1.500000"},
        {"%.2f", {3.14159}, "3.14"},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%*d", {4, 7}, "   7"},
        {"%.3@", {QStringLiteral("abcdef")}, "abc"},
        {"%6@|", {QStringLiteral("ab")}, "    ab|"},
        {"%2$@ %1$@", {QStringLiteral("world"), QStringLiteral("hello")}, "hello world"},
        {"%c", {65}, "A"},
        {"%{public}@ took %{public}f", {QStringLiteral("load"), 0.5}, "load took 0.500000"},
        {"%@", {QVariant(5)}, "5"},
        {"%@", {QVariant(QStringLiteral("x"))}, "x"},
        {"%@", {QVariant()}, "nil"},
        {"%@", {QUrl(QStringLiteral("file:///tmp/a"))}, "file:///tmp/a"},
        {"%@%@%@%@%s", {std::string("a"), QLatin1String("b"), QStringView(u"c"), QChar(u'd'), QByteArray("e")},
         "abcde"},
        {"%@ %@", {true, 2.5}, "true 2.5", false},
        // Conversions that do not fit their argument: shown as well as possible, flagged.
        {"%d", {}, "", false},
        {"%d items", {QStringLiteral("x")}, "0 items", false},
        {"%@", {7}, "7", false},
        {"%f", {2}, "2.000000", false},
        {"%3$@", {QStringLiteral("a")}, "", false},
        {"50%", {}, "50%", false},
        {"%k", {1}, "%k", false},
    };
    for (const auto& c : cases) {
        const FormattedString result = formatChecked(LocalizedFormat(c.format), c.args, QLocale::c());
        EXPECT_EQ(result.text, QString::fromUtf8(c.expected)) << c.format;
        EXPECT_EQ(result.fits, c.fits) << c.format;
    }
}

TEST(StringFormat, FloatingPointNumbersTakeTheLocaleDecimalSeparator) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatString(QStringLiteral("%.1f"), {2.5}, german), QStringLiteral("2,5"));
    // Digits are grouped only when the ' flag asks for it, even in a locale that has a group
    // separator.
    EXPECT_EQ(formatString(QStringLiteral("%d"), {12345}, german), QStringLiteral("12345"));
    EXPECT_EQ(formatString(QStringLiteral("%'d"), {12345}, german), QStringLiteral("12.345"));
}

TEST(StringFormat, PluralConversionsChooseTheVariantByTheLocaleRules) {
    // Each %#@name@ consumes one argument, uses it to choose a variant of the named variable, and
    // formats it with that variant.
    LocalizedFormat format(QStringLiteral("%#@files@ in %#@folders@"));
    format.variables[QStringLiteral("files")] = {
        QStringLiteral("d"),
        {{QStringLiteral("one"), QStringLiteral("%d file")},
         {QStringLiteral("few"), QStringLiteral("%d pliki")},
         {QStringLiteral("many"), QStringLiteral("%d plików")},
         {QStringLiteral("other"), QStringLiteral("%d files")}}};
    format.variables[QStringLiteral("folders")] = {
        QStringLiteral("d"),
        {{QStringLiteral("zero"), QStringLiteral("no folder")},
         {QStringLiteral("one"), QStringLiteral("one folder")},
         {QStringLiteral("other"), QStringLiteral("%d folders")}}};

    const QLocale english(QLocale::English);
    const QLocale polish(QLocale::Polish);
    EXPECT_EQ(formatString(format.format, {1, 1}, english), "1 in 1") << "no variables: only numbers";
    // The folder count 0 takes the "zero" variant, although the English plural category of 0 is
    // "other": an exact zero is matched before the plural rule.
    EXPECT_EQ(formatChecked(format, {1, 0}, english).text, "1 file in no folder");
    EXPECT_EQ(formatChecked(format, {2, 3}, english).text, "2 files in 3 folders");
    EXPECT_EQ(formatChecked(format, {3, 1}, polish).text, "3 pliki in one folder");
    // In Polish 5 is "many" and 2 is "few"; folders has no "few" variant, so 2 falls back to
    // "other".
    EXPECT_EQ(formatChecked(format, {5, 2}, polish).text, "5 plików in 2 folders");
    // 22 is "few" again, since the Polish rule looks at the last digits.
    EXPECT_EQ(formatChecked(format, {22, 2}, polish).text, "22 pliki in 2 folders");

    // Positions tie each variable to its argument: folders reads the second (1) and files the
    // first (2).
    LocalizedFormat positional(QStringLiteral("%2$#@folders@ / %1$#@files@"));
    positional.variables = format.variables;
    EXPECT_EQ(formatChecked(positional, {2, 1}, english).text, "one folder / 2 files");

    const FormattedString wrongKind = formatChecked(format, {QStringLiteral("x"), 1}, english);
    EXPECT_FALSE(wrongKind.fits);
    EXPECT_FALSE(formatChecked(format, {1}, english).fits) << "a missing argument";
}

TEST(StringFormat, PluralCategoriesFollowIcu) {
    EXPECT_EQ(pluralCategory(QLocale(QLocale::English), 1), "one");
    EXPECT_EQ(pluralCategory(QLocale(QLocale::English), 0), "other");
    // Russian also goes by the last digits, with 11 as an exception to the rule that makes 21
    // "one".
    EXPECT_EQ(pluralCategory(QLocale(QLocale::Russian), 21), "one");
    EXPECT_EQ(pluralCategory(QLocale(QLocale::Russian), 11), "many");
    EXPECT_EQ(pluralCategory(QLocale::c(), 1), "one");
}

TEST(StringFormat, NeverFailsOnArbitraryFormats) {
    // Formats come from translation tables: any text must format without harm.
    const QString alphabet = QStringLiteral("%%%#@$*.-+' 0123456789hlqdifsuc@{}xyz");
    LocalizedFormat format;
    // The variant refers to its own variable, so expanding it without a limit would never end.
    format.variables[QStringLiteral("x")] = {QStringLiteral("d"), {{QStringLiteral("other"), QStringLiteral("%#@x@ %*d")}}};
    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed repeats the same formats on each run;
    // unsigned wrap-around is intended, and the shift drops the low bits, which are the least
    // random.
    const auto nextRandom = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 3000; ++round) {
        format.format.clear();
        const int length = int(nextRandom() % 24);
        for (int i = 0; i < length; ++i) {
            format.format += alphabet[int(nextRandom() % alphabet.size())];
        }
        const QList<FormatArgument> args = {qint64(nextRandom() % 7), QStringLiteral("t"), 1.5};
        // Passes the first 0 to 3 arguments, so many formats ask for more than they get.
        const FormattedString result = formatChecked(format, args.mid(0, int(nextRandom() % 4)), QLocale::c());
        // Digits in the alphabet can form huge widths, so the length of the result is bounded too.
        EXPECT_LE(result.text.size(), 200000) << format.format.toStdString();
    }
}
