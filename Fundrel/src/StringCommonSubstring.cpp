/*
 * Finds the longest text that strings share, counted in whole characters rather than code units.
 * largestCommonSubString tabulates run lengths for two strings; largestCommonSubwords folds a list
 * through commonSubwords, which takes the first of the longest runs and cuts off words that the
 * next string shares only in part.
 */
#include <Fundrel/StringCommonSubstring.h>

#include <Fundrel/StringHelpers.h>

#include "detail/Characters.h"

#include <vector>

namespace Fundrel {

namespace {

QString joined(const QList<QStringView>& characters, qsizetype start, qsizetype count)
{
    QString result;
    for (qsizetype k = start; k < start + count; ++k)
        result.append(characters[k]);
    return result;
}

// One step of the fold: the longest common run of `accumulated` and `next`, cut down to
// whole words of `next`.
QString commonSubwords(const QString& accumulated, const QString& next)
{
    if (accumulated.isEmpty())
        return next;
    const QStringList common = largestCommonSubString(accumulated, next);
    QString c = common.isEmpty() ? QString() : common.first();
    const qsizetype start = c.isEmpty() ? -1 : next.indexOf(c);
    // The run is spelled as in `accumulated`, and canonically equal characters can differ in code
    // units, so this search can fail; the run is then returned uncut.
    if (start < 0)
        return c;
    const qsizetype end = start + c.size();
    const QStringList words = c.split(u' ');
    // "red house" and "red horse" share "red ho"; in `next` an 'r' follows, so "ho" is cut and
    // trimming leaves "red".
    if (end < next.size() && next[end] != u' ' && c.endsWith(words.last()))
        c.chop(words.last().size());
    if (start > 0 && next[start - 1] != u' ' && c.startsWith(words.first()))
        c.remove(0, words.first().size());
    return trimmingSpaces(c);
}

} // namespace

QStringList largestCommonSubString(const QString& str1, const QString& str2)
{
    const QList<QStringView> a = detail::characters(str1);
    const QList<QStringView> b = detail::characters(str2);
    QStringList result;
    if (a.isEmpty() || b.isEmpty())
        return result;
    const qsizetype m = b.size();
    std::vector<qsizetype> table(size_t(a.size() * m), 0);
    qsizetype best = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        for (qsizetype j = 0; j < m; ++j) {
            if (!detail::canonicallyEqual(a[i], b[j]))
                continue;
            // A match extends the run that ended one character earlier in both strings; a mismatch
            // leaves the initial 0, so the next run starts at 1.
            const qsizetype length = (i == 0 || j == 0) ? 1 : table[size_t((i - 1) * m + j - 1)] + 1;
            table[size_t(i * m + j)] = length;
            if (length > best) {
                best = length;
                result = {joined(a, i - length + 1, length)};
            } else if (length == best) {
                // Ties stay in the order found, duplicates included: "ab" against "abxab" gives
                // "ab" twice.
                result.append(joined(a, i - length + 1, length));
            }
        }
    }
    return result;
}

std::optional<QString> largestCommonSubwords(const QStringList& strings)
{
    QString value;
    for (const QString& string : strings)
        value = commonSubwords(value, string);
    return nilIfEmpty(value);
}

} // namespace Fundrel
