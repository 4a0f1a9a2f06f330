#include <zEREZed/HighlightListText.h>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace zEREZed {

namespace {

// The characters the page's HTML writes as references in text ("A < B" is "A &lt; B"), read
// back as the reader saw them. A reference of another form stays as written.
QString withCharacterReferencesRead(const QString& html) {
    static const QRegularExpression reference(QStringLiteral("&(amp|lt|gt|quot|apos|nbsp|#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6});"));
    QString text;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        char32_t character = 0;
        if (name.startsWith(QLatin1Char('#'))) {
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            bool ok = false;
            const uint value = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                character = value;
            }
        } else {
            static const QHash<QString, char32_t> named = {{QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
                                                           {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
                                                           {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), U'\u00A0'}};
            character = named.value(name);
        }
        if (character == 0) {
            continue; // kept as written
        }
        text += QStringView(html).mid(last, match.capturedStart() - last);
        text += QString::fromUcs4(&character, 1);
        last = match.capturedEnd();
    }
    text += QStringView(html).mid(last);
    return text;
}

} // namespace

QString highlightListPassage(const QString& content) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = content;
    text.remove(tag);
    text = withCharacterReferencesRead(text);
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
