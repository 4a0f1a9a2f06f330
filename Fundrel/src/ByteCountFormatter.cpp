/*
 * Turns byte counts into short texts for the user's locale and reads such texts back into counts.
 * Both directions use steps of 1024, so "KB" and "KiB" mean the same when read. Formatting climbs
 * a unit table until the rounded value fits; parsing takes the first number with a unit up to GB,
 * and gives no value when a step fails.
 */
#include <Fundrel/ByteCountFormatter.h>

#include <Fundrel/StringSortKey.h>

#include "detail/Numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace Fundrel {

namespace {

struct Unit {
    const char* name;
    int fractionDigits;
};

constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

constexpr double kilobyte = 1024.0;

// Trailing zeros go only when there is a fraction; without that guard "10" would become "1". The
// decimal point goes last, so "2.0" becomes "2".
QString numberText(double value, int fractionDigits)
{
    QString text = QLocale().toString(value, 'f', fractionDigits);
    if (fractionDigits > 0) {
        const QString point = QLocale().decimalPoint();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

// A number of ASCII digits with an optional fraction after ".".
std::optional<double> plainNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("\\A[0-9]+(\\.[0-9]+)?\\z"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> factor(const QString& unit)
{
    const double k = kilobyte;
    if (unit == u"KB" || unit == u"KiB")
        return k;
    if (unit == u"MB" || unit == u"MiB")
        return k * k;
    if (unit == u"GB" || unit == u"GiB")
        return k * k * k;
    return std::nullopt;
}

} // namespace

QString ByteCountFormatter::formatted(qint64 size)
{
    if (size == 0)
        return QStringLiteral("Zero KB");
    const QString sign = size < 0 ? QLocale().negativeSign() : QString();
    // The magnitude through unsigned arithmetic, so that the most negative count has one.
    const quint64 magnitude = size < 0 ? 0 - quint64(size) : quint64(size);
    if (magnitude < 1024)
        return sign + QLocale().toString(magnitude) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    double value = double(magnitude) / kilobyte;
    size_t unit = 0;
    // Testing the rounded value avoids showing "1024 KB": 1048064 bytes are 1023.5 KB, which
    // rounds to 1024, so the value moves up and shows as "1 MB". The bound keeps the last unit for
    // whatever remains.
    while (unit + 1 < units.size()) {
        // Move up when the value, rounded as shown, reaches the next unit.
        const double scale = std::pow(10.0, units[unit].fractionDigits);
        if (std::round(value * scale) / scale < kilobyte)
            break;
        value /= kilobyte;
        ++unit;
    }
    return sign + numberText(value, units[unit].fractionDigits) + u' ' + QLatin1StringView(units[unit].name);
}

std::optional<qint64> ByteCountFormatter::bytes(const QString& from)
{
    const QStringList found = matches(from, QStringLiteral("[0-9]+([,.][0-9]+)*[ ]*(KiB|KB|MiB|MB|GiB|GB)"));
    if (found.isEmpty())
        return std::nullopt;
    const QStringList parts = found.first().split(u' ');
    if (parts.size() != 2)
        return std::nullopt;
    // A comma is tried as a decimal point only after the plain reading fails: "1,5 MB" gives 1.5 ×
    // 1048576 = 1572864, while "1,234.5 MB" becomes "1.234.5" and gives no value.
    std::optional<double> number = plainNumber(parts[0]);
    if (!number)
        number = plainNumber(QString(parts[0]).replace(u',', u'.'));
    const std::optional<double> unitFactor = factor(parts[1]);
    if (!number || !unitFactor)
        return std::nullopt;
    const double count = *number * *unitFactor;
    // The range check must come before the cast, since converting an out-of-range double to an
    // integer is undefined. The cast drops any fraction of a byte.
    if (!detail::fitsInt64(count))
        return std::nullopt;
    return qint64(count);
}

} // namespace Fundrel
