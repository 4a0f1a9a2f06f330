#pragma once

#include <QChar>
#include <QStringView>

// Walking a UTF-16 text by Unicode code points (an unpaired surrogate counts as one).
namespace Fundrel::detail {

struct CodePoint {
    char32_t value;
    qsizetype length; // code units: 1 or 2
};

/// The code point that starts at `index` (which must be below `text.size()`).
inline CodePoint codePointAt(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[index + 1]), 2};
    return {c.unicode(), 1};
}

/// The code point that ends just before `end` (which must be above 0).
inline CodePoint codePointBefore(QStringView text, qsizetype end)
{
    const QChar c = text[end - 1];
    if (c.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[end - 2], c), 2};
    return {c.unicode(), 1};
}

} // namespace Fundrel::detail
