/*
 * Orders version strings by walking both at once: runs of ASCII digits compare by value and other
 * characters by code unit. The comparison predicates all rest on compareTo, so they agree with one
 * another. versionInt is separate and merely reads the digits as one number.
 */
#include <Fundrel/StringVersion.h>

#include "detail/Integers.h"

namespace Fundrel {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype digitRunEnd(const QString& text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    return end;
}

// Compares two runs of digits by value, whatever their length: without leading zeros the
// longer run is the larger, and runs of one length compare digit by digit.
std::strong_ordering compareDigitRuns(QStringView a, QStringView b)
{
    // At least one digit stays, so "000" becomes "0" and equals any other spelling of zero.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() <=> b.size();
    const int order = a.compare(b);
    return order <=> 0;
}

} // namespace

std::optional<qint64> versionInt(const QString& string)
{
    QString digits = string;
    // Without its dots "1.10" reads as 110 but "2.0" as 20, so these numbers do not order
    // versions; compareTo does.
    digits.remove(u'.');
    return detail::parseAsciiInteger(digits, true);
}

std::strong_ordering compareTo(const QString& string, const QString& version)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < string.size() && j < version.size()) {
        // Whole runs are consumed together, so "1.10" is higher than "1.9", as 10 has more digits
        // than 9. A digit against a non-digit falls through to the code unit comparison.
        if (isAsciiDigit(string[i]) && isAsciiDigit(version[j])) {
            const qsizetype endI = digitRunEnd(string, i);
            const qsizetype endJ = digitRunEnd(version, j);
            const auto order = compareDigitRuns(QStringView(string).mid(i, endI - i),
                                                QStringView(version).mid(j, endJ - j));
            if (order != 0)
                return order;
            // The runs can differ in length and still be equal, as "01" and "1" are, so each
            // string keeps its own position.
            i = endI;
            j = endJ;
            continue;
        }
        if (string[i] != version[j])
            return string[i].unicode() <=> version[j].unicode();
        ++i;
        ++j;
    }
    // At least one string is used up here, and the one with text left is higher: "1.2" against
    // "1.2.0" compares 0 with 2 and is lower.
    return (string.size() - i) <=> (version.size() - j);
}

bool isHigherThan(const QString& string, const QString& version)
{
    return compareTo(string, version) > 0;
}

bool isLowerThan(const QString& string, const QString& version)
{
    return compareTo(string, version) < 0;
}

bool isEqualTo(const QString& string, const QString& version)
{
    return compareTo(string, version) == 0;
}

bool isHigherThanOrEqualTo(const QString& string, const QString& version)
{
    return compareTo(string, version) >= 0;
}

} // namespace Fundrel
