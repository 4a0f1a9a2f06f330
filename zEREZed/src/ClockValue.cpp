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

// A full clock value "H:MM:SS[.f]" or a partial one "MM:SS[.f]": minutes and seconds stay
// below 60; hours and the fraction have as many digits as they like.
const QRegularExpression& clockPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:([0-9]+):)?([0-5]?[0-9]):([0-5][0-9](?:\\.[0-9]+)?)$"));
    return pattern;
}

// A time count "<n>[.f][h|min|s|ms]": seconds when it has no unit.
const QRegularExpression& timeCountPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)(h|min|s|ms)?$"));
    return pattern;
}

} // namespace

double clockValueToSeconds(const QString& text) {
    const QString value = trimmedSpacesAndTabs(text);
    if (const auto clock = clockPattern().match(value); clock.hasMatch()) {
        const double hours = clock.captured(1).isEmpty() ? 0 : clock.captured(1).toDouble();
        return hours * 3600 + clock.captured(2).toDouble() * 60 + clock.captured(3).toDouble();
    }
    if (const auto count = timeCountPattern().match(value); count.hasMatch()) {
        const double number = count.captured(1).toDouble();
        const QString unit = count.captured(2);
        if (unit == u"h") {
            return number * 3600;
        }
        if (unit == u"min") {
            return number * 60;
        }
        if (unit == u"ms") {
            return number / 1000;
        }
        return number;
    }
    return 0;
}

} // namespace zEREZed
