/*
 * Turns a printf-style format and a list of typed arguments into text. formatChecked builds one
 * Formatter, whose run copies plain text and sends each conversion through parse and then render.
 * The argument counter lives in run and is passed by reference, so star widths, star precisions
 * and values draw arguments in reading order. A plural conversion sends its chosen variant back
 * through run, one level deeper. The shared flag m_fits only goes from true to false, so a
 * mismatch inside a nested variant marks the entire result.
 */
#include <Platform/StringFormat.h>

#include <QDebug>

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <optional>

// How a format is read: the text is walked once; each "%" starts a conversion made of an
// optional privacy annotation ("{public}"), an optional position ("2$"), flags, width,
// precision, a length modifier and the conversion character. Every conversion checks
// that its argument exists and is of its kind; when not, the output shows the best it can
// and the result is marked as not fitting. Numbers are printed by the C library in the
// "C" locale (so the process locale never leaks in) and then given the decimal separator
// of the requested locale.

namespace Platform {

// A double loses its fraction toward zero (2.9 gives 2, -2.9 gives -2), and text that does not
// read as an integer gives 0.
qint64 FormatArgument::toInteger() const {
    switch (kind()) {
    case Kind::SignedInteger: return std::get<qint64>(m_value);
    case Kind::UnsignedInteger: return qint64(std::get<quint64>(m_value));
    case Kind::Double: return qint64(std::get<double>(m_value));
    case Kind::Text: return std::get<QString>(m_value).toLongLong();
    }
    return 0;
}

// A negative signed value wraps as in C: -1 becomes 18446744073709551615, which is what "%u" then
// prints.
quint64 FormatArgument::toUnsigned() const {
    return kind() == Kind::UnsignedInteger ? std::get<quint64>(m_value) : quint64(toInteger());
}

double FormatArgument::toDouble() const {
    switch (kind()) {
    case Kind::SignedInteger: return double(std::get<qint64>(m_value));
    case Kind::UnsignedInteger: return double(std::get<quint64>(m_value));
    case Kind::Double: return std::get<double>(m_value);
    case Kind::Text: return std::get<QString>(m_value).toDouble();
    }
    return 0;
}

// Doubles use the shortest digits that read back as the same value, so 0.1 stays "0.1". The
// decimal separator is "." here, whatever the locale.
QString FormatArgument::toText() const {
    switch (kind()) {
    case Kind::SignedInteger: return QString::number(std::get<qint64>(m_value));
    case Kind::UnsignedInteger: return QString::number(std::get<quint64>(m_value));
    case Kind::Double:
        return QString::number(std::get<double>(m_value), 'g', QLocale::FloatingPointShortest);
    case Kind::Text: return std::get<QString>(m_value);
    }
    return {};
}

QString FormatArgument::describe(const QVariant& value) {
    if (!value.isValid()) {
        return QStringLiteral("nil");
    }
    // Tested before the general string conversion, so that floating-point values get the same
    // shortest form as in toText.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    if (value.canConvert<QString>()) {
        return value.toString();
    }
    QString text;
    // For types QVariant cannot turn into a string. The temporary QDebug ends with this statement,
    // so the text is complete when it is returned.
    QDebug(&text).noquote().nospace() << value;
    return text;
}

namespace {

// run starts at depth 0 and each plural variant adds one; at depth 4 a further plural variable is
// refused. Without the limit, a variant of n that itself contains "%#@n@" would recurse without
// end.
constexpr int kMaximumNesting = 4;

// One parsed conversion. When parse returns it, width and precision are never negative: a negative
// star width has become a "-" flag with a positive width, and a negative star precision has been
// dropped.
struct Spec {
    QString flags;
    std::optional<int> position; // 0-based
    std::optional<int> width;
    std::optional<int> precision;
    QChar conversion;
    QString pluralName; // set for "%#@name@"
};

// printf in the "C" locale, whatever the process locale is.
class CNumberPrinter {
public:
    // The type T must match the length modifier and conversion in the spec, since snprintf cannot
    // check it. The first call only measures, the second writes into a buffer with one extra byte
    // for the closing zero. A failed measurement gives an empty string.
    template <class T>
    static QString print(const QByteArray& spec, T value) {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        // uselocale changes the calling thread only, so other threads keep their locale. The
        // previous one has to be put back before returning.
        const locale_t previous = uselocale(cLocale);
        const int length = std::snprintf(nullptr, 0, spec.constData(), value);
        QByteArray buffer(qMax(length, 0) + 1, Qt::Uninitialized);
        if (length > 0) {
            std::snprintf(buffer.data(), buffer.size(), spec.constData(), value);
        }
        uselocale(previous);
        return QString::fromLatin1(buffer.constData(), qMax(length, 0));
    }
};

// Keeps references to the format, arguments and locale, so all three must outlive it. One object
// serves one formatting, because m_fits is not reset.
class Formatter {
public:
    Formatter(const LocalizedFormat& format, const QList<FormatArgument>& args, const QLocale& locale)
        : m_format(format), m_args(args), m_locale(locale) {}

    bool fits() const { return m_fits; }

    // Expands one text, either the main format (depth 0, no bound argument) or a plural variant,
    // where conversions without a position use boundArgument and leave the counter alone. "%%"
    // gives "%" and takes no argument.
    QString run(const QString& text, std::optional<int> boundArgument, int depth) {
        QString out;
        int next = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = text[i];
            if (c != u'%') {
                out += c;
                ++i;
                continue;
            }
            const qsizetype start = i++;
            if (i < n && text[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            std::optional<Spec> spec = parse(text, i, next, boundArgument);
            // What could not be parsed is copied as written, up to where parse stopped, and the
            // walk goes on from there. "100%" stays "100%" but counts as not fitting.
            if (!spec) {
                m_fits = false;
                out += text.mid(start, i - start);
                continue;
            }
            out += render(*spec, next, boundArgument, depth);
        }
        return out;
    }

private:
    static std::optional<int> readNumber(const QString& text, qsizetype& i) {
        if (i >= text.size() || !text[i].isDigit()) {
            return std::nullopt;
        }
        qint64 value = 0;
        while (i < text.size() && text[i].isDigit()) {
            // Capped at each digit, so a long run of digits cannot overflow, yet all of them are
            // consumed: "9999999" gives 100000.
            value = qMin<qint64>(value * 10 + text[i].digitValue(), 100000);
            ++i;
        }
        return int(value);
    }

    // Reads "*" or "*n$": the width or precision taken from an argument.
    std::optional<int> readStar(const QString& text, qsizetype& i, int& next,
                                std::optional<int> boundArgument) {
        ++i;
        qsizetype j = i;
        std::optional<int> index;
        if (auto digits = readNumber(text, j); digits && j < text.size() && text[j] == u'$') {
            index = *digits - 1;
            i = j + 1;
        } else {
            // The star takes its argument before the value does: in "%*d" the width is argument 0
            // and the number argument 1.
            index = boundArgument ? *boundArgument : next++;
        }
        const FormatArgument* arg = argument(*index);
        if (!arg || !arg->isInteger()) {
            m_fits = false;
            return std::nullopt;
        }
        // Clamped while still 64 bits wide, so the cast to int keeps the value and parse can
        // negate a negative width without overflow.
        return int(qBound(qint64(-100000), arg->toInteger(), qint64(100000)));
    }

    // Reads the conversion after "%" and leaves i just behind it. On failure i marks how far
    // reading got, and run copies the text up to there; with an unclosed "{" that is only the "%".
    std::optional<Spec> parse(const QString& text, qsizetype& i, int& next,
                              std::optional<int> boundArgument) {
        Spec spec;
        const qsizetype n = text.size();
        // Privacy annotations of log formats: "%{public}@", "%{private, mask.hash}s".
        while (i < n && text[i] == u'{') {
            const qsizetype close = text.indexOf(u'}', i);
            if (close < 0) {
                return std::nullopt;
            }
            i = close + 1;
        }
        // Reads ahead with j, because digits are a position only when "$" follows. In "%2$d" they
        // select argument 1; in "%5d" i stays put and the 5 is read again as the width.
        qsizetype j = i;
        if (auto digits = readNumber(text, j); digits && j < n && text[j] == u'$' && *digits > 0) {
            spec.position = *digits - 1;
            i = j + 1;
        }
        while (i < n && QStringView(u"-+ #0'").contains(text[i])) {
            spec.flags += text[i++];
        }
        if (spec.flags.contains(u'#') && i < n && text[i] == u'@') {
            const qsizetype close = text.indexOf(u'@', i + 1);
            if (close < 0) {
                return std::nullopt;
            }
            spec.pluralName = text.mid(i + 1, close - i - 1);
            spec.conversion = u'@';
            i = close + 1;
            return spec;
        }
        if (i < n && text[i] == u'*') {
            spec.width = readStar(text, i, next, boundArgument);
            // As in C, a negative star width means left alignment: -8 becomes the flag "-" and
            // width 8.
            if (spec.width && *spec.width < 0) {
                spec.flags += u'-';
                spec.width = -*spec.width;
            }
        } else {
            spec.width = readNumber(text, i);
        }
        if (i < n && text[i] == u'.') {
            ++i;
            if (i < n && text[i] == u'*') {
                spec.precision = readStar(text, i, next, boundArgument);
                if (spec.precision && *spec.precision < 0) {
                    spec.precision.reset();
                }
            } else {
                // A dot without digits means precision 0, so "%.f" prints no decimals.
                spec.precision = readNumber(text, i).value_or(0);
            }
        }
        // Length modifiers are skipped because the arguments already carry 64-bit values;
        // renderInteger puts "ll" back for the C library.
        while (i < n && QStringView(u"hlqLztj").contains(text[i])) {
            ++i;
        }
        if (i >= n) {
            return std::nullopt;
        }
        spec.conversion = text[i++];
        if (!QStringView(u"@sSdiuxXoOcCfFeEgGaAp").contains(spec.conversion)) {
            return std::nullopt;
        }
        return spec;
    }

    // Also covers the index -1 that "*0$" produces.
    const FormatArgument* argument(int index) const {
        return index >= 0 && index < m_args.size() ? &m_args[index] : nullptr;
    }

    QString render(const Spec& spec, int& next, std::optional<int> boundArgument, int depth) {
        // An explicit position wins, then the bound argument of a variant, and only then the
        // running counter. "%2$@ %@" therefore shows argument 1 and then argument 0, as a position
        // does not advance the counter.
        const int index = spec.position ? *spec.position : boundArgument ? *boundArgument : next++;
        const FormatArgument* arg = argument(index);
        if (!arg) {
            m_fits = false;
            return {};
        }
        if (!spec.pluralName.isEmpty()) {
            return renderPlural(spec, *arg, index, depth);
        }
        const QChar c = spec.conversion;
        if (c == u'@' || c == u's' || c == u'S') {
            // A number given to "%@" is still shown through toText; only the verdict changes. The
            // checks below work the same way.
            if (arg->kind() != FormatArgument::Kind::Text) {
                m_fits = false;
            }
            return pad(spec, precisionCut(spec, arg->toText()));
        }
        if (QStringView(u"fFeEgGaA").contains(c)) {
            if (arg->kind() != FormatArgument::Kind::Double) {
                m_fits = false;
            }
            return renderDouble(spec, arg->toDouble());
        }
        if (!arg->isInteger()) {
            m_fits = false;
        }
        if (c == u'c' || c == u'C') {
            const char32_t code = char32_t(arg->toUnsigned());
            return pad(spec, QString::fromUcs4(&code, 1));
        }
        return renderInteger(spec, *arg);
    }

    // Picks the variant for the argument's number and formats it. With the Polish rules 5 falls in
    // "many", so "%ld stron" becomes "5 stron". An argument that is no number, an unknown
    // variable, too deep nesting or no usable variant shows the bare argument and marks the
    // result.
    QString renderPlural(const Spec& spec, const FormatArgument& arg, int index, int depth) {
        const auto variable = m_format.variables.constFind(spec.pluralName);
        if (!arg.isInteger() && arg.kind() != FormatArgument::Kind::Double) {
            m_fits = false;
            return arg.toText();
        }
        if (variable == m_format.variables.constEnd() || depth >= kMaximumNesting) {
            m_fits = false;
            return arg.toText();
        }
        const double number = arg.toDouble();
        QString category = pluralCategory(m_locale, number);
        // As on the platform, a "zero" variant serves 0 in every language.
        if (number == 0 && variable->variants.contains(QStringLiteral("zero"))) {
            category = QStringLiteral("zero");
        }
        auto variant = variable->variants.constFind(category);
        // "other" stands in for a category the table does not list.
        if (variant == variable->variants.constEnd()) {
            variant = variable->variants.constFind(QStringLiteral("other"));
        }
        if (variant == variable->variants.constEnd()) {
            m_fits = false;
            return arg.toText();
        }
        // The variant's own conversions without a position take the variable's argument.
        return run(*variant, index, depth + 1);
    }

    // Rebuilds a printf spec from the parsed parts: flags "-0", width 8, precision 3 and "ll" with
    // "d" give "%-08.3lld". The apostrophe is left out because grouping is done by QLocale. The
    // casts to char lose nothing, since parse admits only ASCII flags and conversions.
    QByteArray cSpec(const Spec& spec, const char* length, QChar conversion) const {
        QByteArray out("%");
        for (QChar flag : spec.flags) {
            if (flag != u'\'') {
                out += char(flag.unicode());
            }
        }
        if (spec.width) {
            out += QByteArray::number(*spec.width);
        }
        if (spec.precision) {
            out += '.' + QByteArray::number(*spec.precision);
        }
        return out + length + char(conversion.unicode());
    }

    QString renderInteger(const Spec& spec, const FormatArgument& arg) {
        QChar c = spec.conversion;
        if (c == u'i') {
            c = u'd';
        } else if (c == u'O') {
            c = u'o';
        } else if (c == u'p') {
            return pad(spec, QStringLiteral("0x") + QString::number(arg.toUnsigned(), 16));
        }
        if (spec.flags.contains(u'\'') && (c == u'd' || c == u'u')) {
            // Works on a copy whose number options are reset, so a locale set to omit group
            // separators still groups: 1234567 in US English gives "1,234,567".
            QLocale grouping = m_locale;
            grouping.setNumberOptions(QLocale::DefaultNumberOptions);
            return pad(spec, c == u'd' ? grouping.toString(arg.toInteger())
                                       : grouping.toString(arg.toUnsigned()));
        }
        // "d" needs a signed argument, while "u", "x", "X" and "o" need an unsigned one, to match
        // what snprintf reads for "ll".
        if (c == u'd') {
            return CNumberPrinter::print(cSpec(spec, "ll", c), static_cast<long long>(arg.toInteger()));
        }
        return CNumberPrinter::print(cSpec(spec, "ll", c),
                                     static_cast<unsigned long long>(arg.toUnsigned()));
    }

    QString renderDouble(const Spec& spec, double value) {
        if (spec.flags.contains(u'\'') && (spec.conversion == u'f' || spec.conversion == u'F')) {
            // Six decimals when no precision is given, as printf does.
            return pad(spec, m_locale.toString(value, 'f', spec.precision.value_or(6)));
        }
        QString text = CNumberPrinter::print(cSpec(spec, "", spec.conversion), value);
        const QString point = m_locale.decimalPoint();
        // Output in the "C" locale has "." only as the decimal point, so replacing it touches
        // nothing else: 3.14159 with "%.2f" in German gives "3,14".
        if (point != u".") {
            text.replace(u'.', point);
        }
        return text;
    }

    // For text, precision is a maximum length: "%.3@" turns "abcdef" into "abc".
    static QString precisionCut(const Spec& spec, QString text) {
        if (spec.precision && *spec.precision < text.size()) {
            text.truncate(*spec.precision);
        }
        return text;
    }

    // Fills with spaces on the left, or on the right with the "-" flag: width 6 puts three spaces
    // before "abc". Text longer than the width is kept whole.
    static QString pad(const Spec& spec, const QString& text) {
        if (!spec.width || *spec.width <= text.size()) {
            return text;
        }
        const QString fill(*spec.width - text.size(), u' ');
        return spec.flags.contains(u'-') ? text + fill : fill + text;
    }

    const LocalizedFormat& m_format;
    const QList<FormatArgument>& m_args;
    const QLocale& m_locale;
    bool m_fits = true;
};

} // namespace

FormattedString formatChecked(const LocalizedFormat& format, const QList<FormatArgument>& args,
                              const QLocale& locale) {
    Formatter formatter(format, args, locale);
    FormattedString result;
    // run has to come before fits, which reports what run found.
    result.text = formatter.run(format.format, std::nullopt, 0);
    result.fits = formatter.fits();
    return result;
}

// The temporary LocalizedFormat lives until the end of this statement, so the formatter's
// reference to it stays valid.
QString formatString(const QString& format, const QList<FormatArgument>& args, const QLocale& locale) {
    return formatChecked(LocalizedFormat(format), args, locale).text;
}

} // namespace Platform
