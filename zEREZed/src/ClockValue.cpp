#include <zEREZed/ClockValue.h>

#include <QRegularExpression>

namespace zEREZed {

namespace {

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// One clock format: its selecting pattern, and which of hours, minutes and seconds it has.
struct ClockFormat {
    QRegularExpression pattern;
    bool hours;
    bool minutes;
};

const QList<ClockFormat>& clockFormats() {
    static const QList<ClockFormat> formats{
        {QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}\\.\\d{1,3}$")), true, true},
        {QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}$")), true, true},
        {QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}\\.\\d{1,3}$")), false, true},
        {QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}$")), false, true},
        {QRegularExpression(QStringLiteral("^\\d{1,2}\\.\\d{1,3}$")), false, false},
    };
    return formats;
}

// As a date formatter reads the text: each field must lie within its range.
double clockSeconds(const QString& text, const ClockFormat& format) {
    QStringList fields = text.split(u':');
    const QString secondsField = fields.takeLast();
    const int hours = format.hours ? fields.takeFirst().toInt() : 0;
    const int minutes = format.minutes ? fields.takeFirst().toInt() : 0;
    const double seconds = secondsField.toDouble();
    if (hours > 23 || minutes > 59 || seconds >= 60) {
        return 0;
    }
    return hours * 3600 + seconds + minutes * 60;
}

} // namespace

double clockValueToSeconds(const QString& text) {
    const QString value = trimmedSpacesAndTabs(text);
    if (value.isEmpty()) {
        return 0;
    }
    for (const ClockFormat& format : clockFormats()) {
        if (format.pattern.match(value).hasMatch()) {
            return clockSeconds(value, format);
        }
    }
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+(\\.\\d+)?"));
    const double number = leadingNumber.match(value).captured(0).toDouble();
    static const QRegularExpression milliseconds(QStringLiteral("^\\d+ms$"));
    static const QRegularExpression hours(QStringLiteral("^\\d+(\\.\\d+)?h$"));
    static const QRegularExpression minutes(QStringLiteral("^\\d+(\\.\\d+)?min$"));
    if (milliseconds.match(value).hasMatch()) {
        return number / 1000;
    }
    if (hours.match(value).hasMatch()) {
        return number * 60 * 60;
    }
    if (minutes.match(value).hasMatch()) {
        return number * 60;
    }
    return 0;
}

} // namespace zEREZed
