#include <zEREZed/HighlightListText.h>

#include <QLocale>
#include <QRegularExpression>

namespace zEREZed {

QString highlightListPassage(const QString& content) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = content;
    text.remove(tag);
    constexpr qsizetype limit = 250;
    if (text.size() > limit) {
        qsizetype cut = limit;
        if (text.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        text.truncate(cut);
    }
    text.remove(QLatin1Char('\n'));
    return text;
}

QString highlightListDate(const QDateTime& date, const QString& pattern) {
    // The configuration's pattern uses the platform's date letters; Qt's formats share most
    // of them. Quoted text stays as it is.
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            format += c;
            continue;
        }
        if (quoted) {
            format += c;
            continue;
        }
        switch (c.unicode()) {
        case 'Y':
        case 'u':
            format += QLatin1Char('y');
            break;
        case 'a':
            format += QStringLiteral("AP");
            break;
        default:
            format += c;
            break;
        }
    }
    // A lone year letter is the full year, as in the platform's patterns.
    format.replace(QRegularExpression(QStringLiteral("(?<!y)y(?!y)")), QStringLiteral("yyyy"));
    format.replace(QRegularExpression(QStringLiteral("(?<!y)yyy(?!y)")), QStringLiteral("yyyy"));
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, format).toUpper();
}

} // namespace zEREZed
