#include <Fundrel/StringValidation.h>

#include <Fundrel/StringHelpers.h>
#include <Fundrel/StringSortKey.h>

#include <QRegularExpression>

namespace Fundrel {

namespace {

const QString ipAddressPattern = QStringLiteral(
    "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}"
    "([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$");

// What a link detector recognises as a mail link: a local part, "@", and a domain of
// dot-separated labels ending in a top-level name of letters. Anchored, so that a text
// holding anything more than one address (a second address, other words) is refused.
const QRegularExpression& mailLink()
{
    static const QRegularExpression expression(
        QStringLiteral("\\A(?:mailto:)?[\\w.!#$%&'*+/=?^`{|}~-]+@"
                       "(?:[\\w](?:[\\w-]*[\\w])?\\.)+[^\\W\\d_]{2,}\\z"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

} // namespace

bool isAnIPAddress(const QString& string)
{
    const QStringList found = matches(string, ipAddressPattern);
    return !found.isEmpty() && found.first() == string;
}

bool isValidEmail(const QString& string)
{
    const QString trimmed = trimmingSpacesAndNewLines(string);
    if (trimmed.isEmpty())
        return false;
    return mailLink().match(trimmed).hasMatch();
}

} // namespace Fundrel
