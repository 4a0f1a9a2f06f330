/*
 * Cuts text into grapheme clusters and compares texts by canonical equivalence, for whole texts,
 * prefixes and suffixes. The matching functions first try a plain comparison of code units, and
 * fall back to segmenting both texts when a match might split a character or when marks are
 * involved. Lengths are returned in code units of the searched text.
 */
#include "detail/Characters.h"

#include <QTextBoundaryFinder>

namespace Fundrel::detail {

namespace {

constexpr char16_t firstCombiningMark = 0x300;

// A code unit below U+0300 other than a line feed after a carriage return never joins the
// character before it, and one other than a carriage return never takes the next one in.
bool joinsPrevious(QChar previous, QChar next)
{
    return next.unicode() >= firstCombiningMark || (previous == u'\r' && next == u'\n');
}

} // namespace

bool isSimpleText(QStringView text)
{
    for (QChar c : text) {
        // A carriage return is ruled out because it forms one character with a following line
        // feed.
        if (c.unicode() >= firstCombiningMark || c == u'\r')
            return false;
    }
    return true;
}

// The views point into the caller's buffer, which must outlive the list.
QList<QStringView> characters(QStringView text)
{
    QList<QStringView> result;
    if (text.isEmpty())
        return result;
    if (isSimpleText(text)) {
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            result.append(text.mid(i, 1));
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    // The finder returns -1 after the last boundary, which ends the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Simple texts are already in canonical form, so a difference in code units is final.
    if (isSimpleText(a) && isSimpleText(b))
        return false;
    // An "e" followed by U+0301 composes to U+00E9 and so equals the single code unit.
    return a.toString().normalized(QString::NormalizationForm_C)
        == b.toString().normalized(QString::NormalizationForm_C);
}

qsizetype matchedPrefixLength(QStringView text, QStringView prefix)
{
    if (prefix.isEmpty())
        return 0;
    if (isSimpleText(prefix) && text.startsWith(prefix)) {
        const qsizetype n = prefix.size();
        // In "e" followed by U+0301 the prefix "e" matches by code units but ends inside a
        // character, so segmentation decides and gives -1.
        if (n == text.size() || !joinsPrevious(text[n - 1], text[n]))
            return n;
    } else if (isSimpleText(prefix) && isSimpleText(text)) {
        return -1;
    }
    const QList<QStringView> textCharacters = characters(text);
    const QList<QStringView> prefixCharacters = characters(prefix);
    if (prefixCharacters.size() > textCharacters.size())
        return -1;
    qsizetype length = 0;
    for (qsizetype i = 0; i < prefixCharacters.size(); ++i) {
        if (!canonicallyEqual(textCharacters[i], prefixCharacters[i]))
            return -1;
        // Counts the text's own units: a prefix of U+00E9 matched against "e" and U+0301 gives 2,
        // not 1.
        length += textCharacters[i].size();
    }
    return length;
}

qsizetype matchedSuffixLength(QStringView text, QStringView suffix)
{
    if (suffix.isEmpty())
        return 0;
    if (isSimpleText(suffix) && text.endsWith(suffix)) {
        const qsizetype start = text.size() - suffix.size();
        // Characters that lead into the next one (prepended marks) all lie above U+0300.
        if (start == 0
            || (text[start - 1].unicode() < firstCombiningMark && !joinsPrevious(text[start - 1], text[start])))
            return suffix.size();
    } else if (isSimpleText(suffix) && isSimpleText(text)) {
        return -1;
    }
    const QList<QStringView> textCharacters = characters(text);
    const QList<QStringView> suffixCharacters = characters(suffix);
    // Aligns the last characters of both texts, so that index 0 of the suffix meets its
    // counterpart.
    const qsizetype offset = textCharacters.size() - suffixCharacters.size();
    if (offset < 0)
        return -1;
    qsizetype length = 0;
    for (qsizetype i = 0; i < suffixCharacters.size(); ++i) {
        if (!canonicallyEqual(textCharacters[offset + i], suffixCharacters[i]))
            return -1;
        length += textCharacters[offset + i].size();
    }
    return length;
}

} // namespace Fundrel::detail
