/*
 * Reads localized strings from the bytes of a file into hashes. parseStringsTable decodes the
 * text, then passes it either to the XML reader or to StringsScanner, depending on how it begins.
 * parseStringsDictionary reads XML only and builds formats with plural variables. The scanner's
 * methods share one position, m_pos, which each moves past what it has read, so they must be
 * called in the order of the grammar. A syntax error discards the whole table.
 */
#include <Platform/StringsTable.h>

#include "PropertyListXml.h"

#include <QStringDecoder>

// The old-style text form is read by a small hand-written scanner: a sequence of
// `key = value;` pairs (or `key;`), where a key or value is a quoted string with escapes
// or an unquoted word, and comments may stand between any two tokens.

namespace Platform {

namespace {

// A byte-order mark selects the encoding and is skipped; without one the data must be valid UTF-8.
// Empty data gives empty text, not a failure.
std::optional<QString> decodeText(const QByteArray& data) {
    const auto bytes = reinterpret_cast<const uchar*>(data.constData());
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype skip = 0;
    if (data.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (data.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else if (data.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        encoding = QStringConverter::Utf8;
        skip = 3;
    } else {
        encoding = QStringConverter::Utf8;
    }
    // Stateless makes a sequence cut off at the end of the data an error, where the decoder would
    // otherwise wait for more input.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    // decode does its work when its result is converted to QString, so the type must be spelled
    // out here, and hasError means something only afterwards.
    QString text = decoder.decode(QByteArrayView(data).sliced(skip));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Holds a reference to the text, which must outlive the scanner. An object is good for one parse,
// since the position and the failure state are not reset.
class StringsScanner {
public:
    explicit StringsScanner(const QString& text) : m_text(text) {}

    std::optional<QHash<QString, QString>> parse(QString* error) {
        QHash<QString, QString> table;
        skipSpace();
        // The pairs may stand inside one pair of braces. Without an opening brace only the end of
        // the text ends the loop, and a stray "}" fails as a missing string.
        const bool braced = peek() == u'{';
        if (braced) {
            ++m_pos;
        }
        while (true) {
            skipSpace();
            if (m_failed) {
                return fail(error);
            }
            if (atEnd() || (braced && peek() == u'}')) {
                break;
            }
            const auto key = readToken();
            skipSpace();
            if (!key || m_failed) {
                return fail(error);
            }
            // The key doubles as the value when no "=" follows: "OK"; maps "OK" to "OK".
            QString value = *key;
            if (peek() == u'=') {
                ++m_pos;
                skipSpace();
                const auto read = readToken();
                skipSpace();
                if (!read || m_failed) {
                    return fail(error);
                }
                value = *read;
            }
            if (peek() != u';') {
                m_message = QStringLiteral("expected ';'");
                return fail(error);
            }
            ++m_pos;
            // A repeated key replaces the earlier value, so the last one counts.
            table.insert(*key, value);
        }
        if (braced) {
            // The loop also stops at the end of the text, so a missing closing brace shows up
            // here.
            if (peek() != u'}') {
                m_message = QStringLiteral("expected '}'");
                return fail(error);
            }
            ++m_pos;
            skipSpace();
            if (!atEnd()) {
                m_message = QStringLiteral("text after the closing '}'");
                return fail(error);
            }
        }
        return table;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives a null character at the end, which matches none of the expected characters, so callers
    // can compare without testing atEnd first.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    // The position is counted from 0 in the decoded text. For "a = b" the message is "expected ';'
    // at character 5", the end of the text.
    std::nullopt_t fail(QString* error) const {
        if (error) {
            *error = QStringLiteral("%1 at character %2").arg(m_message.isEmpty() ? QStringLiteral("syntax error") : m_message).arg(m_pos);
        }
        return std::nullopt;
    }

    // Reports an unterminated comment through m_failed, as it returns nothing. parse must look at
    // that flag, because readToken would take the leftover "/" for a word.
    void skipSpace() {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                const qsizetype end = m_text.indexOf(u'\n', m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0) {
                    m_message = QStringLiteral("unterminated comment");
                    m_failed = true;
                    return;
                }
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    static bool isWordCharacter(QChar c) {
        return c.isLetterOrNumber() || QStringView(u"_$+/:.-").contains(c);
    }

    std::optional<QString> readToken() {
        if (peek() == u'"' || peek() == u'\'') {
            return readQuoted();
        }
        const qsizetype start = m_pos;
        while (!atEnd() && isWordCharacter(peek())) {
            ++m_pos;
        }
        // An empty word is an error; accepting it would leave m_pos unmoved.
        if (m_pos == start) {
            m_message = QStringLiteral("expected a string");
            return std::nullopt;
        }
        return m_text.mid(start, m_pos - start);
    }

    // Reads up to `maximum` digits of `base`; nothing when there is none.
    std::optional<uint> readDigits(int base, int maximum) {
        uint value = 0;
        int count = 0;
        while (count < maximum && !atEnd()) {
            // The first `base` characters are the valid digits, so the index found is the digit's
            // value. Capitals are lowered first.
            const int digit = QStringView(u"0123456789abcdef").left(base).indexOf(peek().toLower());
            if (digit < 0) {
                break;
            }
            value = value * base + uint(digit);
            ++m_pos;
            ++count;
        }
        return count ? std::optional(value) : std::nullopt;
    }

    // Ends at the same kind of quote that opened the string, so "it's" needs no escape. Line
    // breaks inside are kept.
    std::optional<QString> readQuoted() {
        const QChar quote = m_text[m_pos++];
        QString out;
        while (true) {
            if (atEnd()) {
                m_message = QStringLiteral("unterminated string");
                return std::nullopt;
            }
            const QChar c = m_text[m_pos++];
            if (c == quote) {
                return out;
            }
            if (c != u'\\') {
                out += c;
                continue;
            }
            // A backslash as the last character goes back to the top of the loop, which reports
            // the unterminated string.
            if (atEnd()) {
                continue;
            }
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case 'a': out += u'\a'; break;
            case 'b': out += u'\b'; break;
            case 'f': out += u'\f'; break;
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'v': out += u'\v'; break;
            case 'U':
            case 'u':
                // Up to four hex digits make one UTF-16 unit: \U00e9 gives "é". A character beyond
                // 16 bits takes two such escapes in a row. Without digits the letter itself is
                // kept.
                if (auto code = readDigits(16, 4)) {
                    out += QChar(char16_t(*code));
                } else {
                    out += e;
                }
                break;
            default:
                if (e >= u'0' && e <= u'7') {
                    // Steps back so that readDigits sees the first digit too; it then always finds
                    // one. \101 gives 65, the letter "A".
                    --m_pos;
                    out += QChar(char16_t(*readDigits(8, 3)));
                } else {
                    out += e; // \" \' \\ and any other character stand for themselves
                }
            }
        }
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_failed = false;
    QString m_message;
};

} // namespace

std::optional<QHash<QString, QString>> parseStringsTable(const QByteArray& data, QString* error) {
    const auto text = decodeText(data);
    if (!text) {
        if (error) {
            *error = QStringLiteral("the file is neither UTF-8 nor UTF-16 with a byte-order mark");
        }
        return std::nullopt;
    }
    // Leading white space is allowed before the XML start, as long as the start still fits in the
    // first 64 characters.
    const QString start = text->left(64).trimmed();
    if (start.startsWith(QLatin1String("<?xml")) || start.startsWith(QLatin1String("<plist"))) {
        auto root = detail::parsePropertyListXml(text->toUtf8(), error);
        if (!root) {
            return std::nullopt;
        }
        QHash<QString, QString> table;
        for (auto it = root->constBegin(); it != root->constEnd(); ++it) {
            // Entries of other kinds, such as numbers or nested dictionaries, are left out without
            // an error.
            if (it.value().typeId() == QMetaType::QString) {
                table.insert(it.key(), it.value().toString());
            }
        }
        return table;
    }
    return StringsScanner(*text).parse(error);
}

// Each root entry becomes a LocalizedFormat. A dictionary "pages" with the format "%#@n@" and a
// field "n" gives one format with the variable "n", the name renderPlural later looks up.
std::optional<QHash<QString, LocalizedFormat>> parseStringsDictionary(const QByteArray& data, QString* error) {
    const auto root = detail::parsePropertyListXml(data, error);
    if (!root) {
        return std::nullopt;
    }
    QHash<QString, LocalizedFormat> entries;
    for (auto entry = root->constBegin(); entry != root->constEnd(); ++entry) {
        // A value that is not a dictionary gives an empty map, so the entry is skipped below for
        // want of a format string.
        const QVariantMap fields = entry.value().toMap();
        const QVariant formatKey = fields.value(QStringLiteral("NSStringLocalizedFormatKey"));
        if (formatKey.typeId() != QMetaType::QString) {
            continue;
        }
        LocalizedFormat format(formatKey.toString());
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
            // The format string itself is among these fields; it turns into an empty map and is
            // passed over like any field without the plural rule type.
            const QVariantMap spec = field.value().toMap();
            if (spec.value(QStringLiteral("NSStringFormatSpecTypeKey")).toString() !=
                QLatin1String("NSStringPluralRuleType")) {
                continue;
            }
            PluralVariable variable;
            variable.valueType = spec.value(QStringLiteral("NSStringFormatValueTypeKey")).toString();
            for (const char* category : {"zero", "one", "two", "few", "many", "other"}) {
                const QVariant text = spec.value(QLatin1String(category));
                // Absent categories are not stored, which lets the formatter fall back to "other".
                if (text.typeId() == QMetaType::QString) {
                    variable.variants.insert(QLatin1String(category), text.toString());
                }
            }
            format.variables.insert(field.key(), variable);
        }
        entries.insert(entry.key(), format);
    }
    return entries;
}

} // namespace Platform
