/*
 * Small string operations: optional-returning access by character position, trimming at both ends,
 * and joining. Character access funnels into charactersInRange, which holds the bounds checks, and
 * the trimming functions differ only in the predicate they hand to trimmingCodePoints.
 */
#include <Fundrel/StringHelpers.h>

#include "detail/Characters.h"
#include "detail/CodePoints.h"


#include <functional>
#include <limits>

namespace Fundrel {

namespace {

// Trims code points that satisfy `trim` from both ends.
QString trimmingCodePoints(const QString& string, const std::function<bool(char32_t)>& trim)
{
    const QStringView view(string);
    qsizetype start = 0;
    while (start < view.size()) {
        const detail::CodePoint c = detail::codePointAt(view, start);
        if (!trim(c.value))
            break;
        start += c.length;
    }
    qsizetype end = view.size();
    // Stopping at `start` keeps the two scans from crossing, so a string made only of trimmed code
    // points gives an empty one.
    while (end > start) {
        const detail::CodePoint c = detail::codePointBefore(view, end);
        if (!trim(c.value))
            break;
        end -= c.length;
    }
    return view.mid(start, end - start).toString();
}

bool isHorizontalSpace(char32_t c)
{
    // The category covers the no-break space U+00A0 too; line breaks do not pass, so
    // trimmingSpaces stops at them.
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

// White space of every kind, line and paragraph separators included.
bool isSpaceOrLineBreak(char32_t c)
{
    return QChar::isSpace(c);
}

} // namespace

std::optional<QString> nilIfEmpty(const QString& string)
{
    if (string.isEmpty())
        return std::nullopt;
    return string;
}

bool isNotEmpty(const QString& string)
{
    return !string.isEmpty();
}

bool worksExtension(const QString&)
{
    return true;
}

QString adding(const QString& string, const std::optional<QString>& other, const QString& separator)
{
    // Only an absent `other` drops the separator; an empty one keeps it, so "a" with "-" gives
    // "a-".
    if (!other)
        return string;
    return string + separator + *other;
}

std::optional<QString> characterAt(const QString& string, qsizetype offset)
{
    return charactersInClosedRange(string, offset, offset);
}

std::optional<QString> charactersInClosedRange(const QString& string, qsizetype lower, qsizetype upper)
{
    // The largest value is refused because `upper + 1` below would overflow.
    if (upper < lower || upper == std::numeric_limits<qsizetype>::max())
        return std::nullopt;
    return charactersInRange(string, lower, upper + 1);
}

std::optional<QString> charactersInRange(const QString& string, qsizetype lower, qsizetype upper)
{
    if (lower < 0 || upper < lower)
        return std::nullopt;
    const QList<QStringView> characters = detail::characters(string);
    if (upper > characters.size())
        return std::nullopt;
    // An empty range is valid up to and including the end of the string; returning here also keeps
    // `upper - 1` from becoming -1 when both bounds are 0.
    if (lower == upper)
        return QString();
    // The views point into `string`, so pointer differences turn character positions into the code
    // unit offsets that mid() needs.
    const qsizetype start = characters[lower].data() - string.data();
    const qsizetype end = characters[upper - 1].data() + characters[upper - 1].size() - string.data();
    return string.mid(start, end - start);
}

QString trimmingSpaces(const QString& string)
{
    return trimmingCodePoints(string, isHorizontalSpace);
}

QString trimmingSpacesAndNewLines(const QString& string)
{
    return trimmingCodePoints(string, isSpaceOrLineBreak);
}

QString trimming(const QString& string, const QString& stringCharset)
{
    // Decoding to UCS-4 makes a surrogate pair one member of the set, matching the code points
    // being tested.
    const QList<uint> set = stringCharset.toUcs4();
    return trimmingCodePoints(string, [&set](char32_t c) { return set.contains(uint(c)); });
}

} // namespace Fundrel
