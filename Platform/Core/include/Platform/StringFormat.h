#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <concepts>
#include <string>
#include <type_traits>
#include <variant>

namespace Platform {

/// One argument of a printf-style format of the platform.
///
/// Integers keep their signedness, floating-point values become double, and texts
/// (QString, const char*) and QVariants become the object argument that "%@" and "%s"
/// consume; a QVariant is turned into its textual description when it is made.
class FormatArgument {
public:
    enum class Kind { SignedInteger, UnsignedInteger, Double, Text };

    template <std::integral T>
        requires(!std::same_as<T, bool>)
    FormatArgument(T value) {
        if constexpr (std::is_signed_v<T>) {
            m_value = static_cast<qint64>(value);
        } else {
            m_value = static_cast<quint64>(value);
        }
    }
    FormatArgument(bool value) : m_value(QString(value ? QStringLiteral("true") : QStringLiteral("false"))) {}
    FormatArgument(double value) : m_value(value) {}
    FormatArgument(float value) : m_value(double(value)) {}
    FormatArgument(const QString& value) : m_value(value) {}
    FormatArgument(const char* value) : m_value(QString::fromUtf8(value ? value : "(null)")) {}
    FormatArgument(const QByteArray& value) : m_value(QString::fromUtf8(value)) {}
    FormatArgument(const std::string& value) : m_value(QString::fromStdString(value)) {}
    FormatArgument(QLatin1String value) : m_value(QString(value)) {}
    FormatArgument(QStringView value) : m_value(value.toString()) {}
    FormatArgument(QChar value) : m_value(QString(value)) {}
    FormatArgument(const QVariant& value) : m_value(describe(value)) {}
    /// Any other value Qt can hold in a QVariant (QUrl, QDateTime, …): its description.
    template <class T>
        requires(std::is_class_v<T> && !std::convertible_to<const T&, QString> &&
                 !std::convertible_to<const T&, QStringView> && !std::same_as<T, QVariant> &&
                 !std::same_as<T, QByteArray> && !std::same_as<T, std::string>)
    FormatArgument(const T& value) : m_value(describe(QVariant::fromValue(value))) {}

    Kind kind() const { return Kind(m_value.index()); }
    bool isInteger() const { return kind() == Kind::SignedInteger || kind() == Kind::UnsignedInteger; }

    qint64 toInteger() const;
    quint64 toUnsigned() const;
    double toDouble() const;
    /// The argument as the object conversion "%@" shows it (numbers in C notation).
    QString toText() const;

    /// The textual description of any value (what the platform's `String(describing:)`
    /// gives for the common types): QVariant's own conversion to text where there is
    /// one, its debug form otherwise, "nil" for an empty variant.
    static QString describe(const QVariant& value);

private:
    std::variant<qint64, quint64, double, QString> m_value;
};

/// One variable of a plural-rule entry (`NSStringPluralRuleType`): the format type of
/// its number and the variant text per plural category ("zero", "one", "two", "few",
/// "many", "other").
struct PluralVariable {
    QString valueType;
    QHash<QString, QString> variants;
};

/// A format text together with the plural variables that its "%#@name@" conversions
/// name (empty for a plain format). Made from a strings-dictionary entry, or implicitly
/// from a plain format text.
struct LocalizedFormat {
    LocalizedFormat() = default;
    LocalizedFormat(QString text) : format(std::move(text)) {}
    LocalizedFormat(const char* text) : format(QString::fromUtf8(text)) {}

    QString format;
    QHash<QString, PluralVariable> variables;
};

/// The result of formatting: the text, and whether every conversion found an argument
/// of its kind (and every plural variable its definition).
struct FormattedString {
    QString text;
    bool fits = true;
};

/// Formats a printf-style text of the platform: "%@", "%s", "%d", "%i", "%u", "%x", "%o",
/// "%c", "%f", "%e", "%g" with the length modifiers (h, hh, l, ll, q, z, t, j), flags,
/// width and precision (also "*"), positional arguments ("%2$@"), "%%", privacy
/// annotations of log formats ("%{public}@"), and the plural conversions
/// "%#@name@"/"%1$#@name@", whose variant is chosen with the plural rules of `locale`.
/// Floating-point numbers use the locale's decimal separator; integers are not grouped
/// unless the "'" flag asks for it.
///
/// Never fails and never reads outside `args`: a conversion without an argument of its
/// kind is shown as well as it can be and `fits` is false. Any thread.
FormattedString formatChecked(const LocalizedFormat& format, const QList<FormatArgument>& args,
                              const QLocale& locale = QLocale());

/// `formatChecked(...).text`, for callers that do not care whether the format fitted.
QString formatString(const QString& format, const QList<FormatArgument>& args,
                     const QLocale& locale = QLocale());

/// The plural category ("zero", "one", "two", "few", "many", "other") of `number` under the
/// plural rules (ICU) of `locale`. Any thread.
QString pluralCategory(const QLocale& locale, double number);

} // namespace Platform
