#include <Fundrel/StringSortKey.h>

#include <Fundrel/Integers.h>

#include "detail/CodePoints.h"
#include "detail/Integers.h"

#include <QLocale>

namespace Fundrel {

namespace {

constexpr int sortKeyDigits = 15;

bool isSortKeySpace(char32_t c)
{
    // "#" counts as a space; white space is that of "\s" with Unicode classes.
    return c == U'#' || QChar::isSpace(c);
}

// A run of digits as the key shows it: its 64-bit value padded to 15 digits when that is
// longer than the run; the run itself when it is that long already, when it holds digits
// of another script or when its value lies beyond 64 bits.
QStringView keyDigits(QStringView run, QString& buffer)
{
    const std::optional<qint64> value = detail::parseAsciiInteger(run, false);
    if (!value)
        return run;
    buffer = zeroLeadingString(*value, sortKeyDigits);
    return buffer.size() > run.size() ? QStringView(buffer) : run;
}

} // namespace

// One pass does the steps of the key at once: spaces and "#" collapse into one space,
// each run of decimal digits (category Nd, as "\d" with Unicode classes) is padded, every
// other code point is copied; then the whole is lower-cased. The steps do not interact:
// padding adds only zeros, and digits are never white space.
QString alphabeticallySortable(const QString& string)
{
    const QStringView text(string);
    QString key;
    key.reserve(text.size() + 2 * sortKeyDigits);
    QString buffer;
    bool inSpace = false;
    qsizetype position = 0;
    while (position < text.size()) {
        const detail::CodePoint c = detail::codePointAt(text, position);
        const bool space = isSortKeySpace(c.value);
        if (space) {
            if (!inSpace)
                key.append(u' ');
            position += c.length;
        } else if (QChar::isDigit(c.value)) {
            qsizetype end = position + c.length;
            while (end < text.size()) {
                const detail::CodePoint next = detail::codePointAt(text, end);
                if (!QChar::isDigit(next.value))
                    break;
                end += next.length;
            }
            key.append(keyDigits(text.mid(position, end - position), buffer));
            position = end;
        } else {
            if (c.length == 1)
                key.append(text[position]);
            else
                key.append(text.mid(position, c.length));
            position += c.length;
        }
        inSpace = space;
    }
    return QLocale().toLower(key);
}

QStringList matches(const QString& string, const QString& pattern, QRegularExpression::PatternOptions)
{
    const QRegularExpression expression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList result;
    if (!expression.isValid())
        return result;
    for (auto it = expression.globalMatch(string); it.hasNext();)
        result.append(it.next().captured(0));
    return result;
}

} // namespace Fundrel
