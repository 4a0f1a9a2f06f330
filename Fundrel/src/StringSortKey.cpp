#include <Fundrel/StringSortKey.h>

#include <Fundrel/Integers.h>

#include "detail/CodePoints.h"
#include "detail/Integers.h"

#include <QLocale>

namespace Fundrel {

namespace {

constexpr int sortKeyDigits = 15;

// One run of decimal digits (any script) as positions in UTF-16 code units.
struct DigitRun {
    qsizetype start;
    qsizetype length;
};

// The runs "\d+" finds with Unicode classes: code points of category Nd, surrogate pairs
// included.
QList<DigitRun> digitRuns(const QString& text)
{
    QList<DigitRun> runs;
    qsizetype runStart = -1;
    for (qsizetype position = 0; position < text.size();) {
        const detail::CodePoint c = detail::codePointAt(text, position);
        const bool digit = QChar::isDigit(c.value);
        if (digit && runStart < 0)
            runStart = position;
        else if (!digit && runStart >= 0) {
            runs.append({runStart, position - runStart});
            runStart = -1;
        }
        position += c.length;
    }
    if (runStart >= 0)
        runs.append({runStart, text.size() - runStart});
    return runs;
}

// Every run of white space ("\s" with Unicode classes, line breaks included) becomes one
// space.
QString collapsingWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (qsizetype position = 0; position < text.size();) {
        const detail::CodePoint c = detail::codePointAt(text, position);
        if (QChar::isSpace(c.value)) {
            if (!inSpace)
                result.append(u' ');
            inSpace = true;
        } else {
            inSpace = false;
            result.append(QStringView(text).mid(position, c.length));
        }
        position += c.length;
    }
    return result;
}

} // namespace

QString alphabeticallySortable(const QString& string)
{
    QString key = string;
    key.replace(u'#', u' ');
    qsizetype shift = 0;
    for (const DigitRun& run : digitRuns(key)) {
        const qsizetype start = run.start + shift;
        const std::optional<qint64> value = detail::parseAsciiInteger(QStringView(key).mid(start, run.length), false);
        if (!value)
            continue;
        const QString padded = zeroLeadingString(*value, sortKeyDigits);
        if (padded.size() > run.length) {
            key.replace(start, run.length, padded);
            shift += padded.size() - run.length;
        }
    }
    return QLocale().toLower(collapsingWhiteSpace(key));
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
