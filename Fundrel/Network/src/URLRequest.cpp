#include <Fundrel/URLRequest.h>

#include <Fundrel/JSONCoding.h>
#include <Fundrel/StringHelpers.h>

namespace Fundrel {

namespace {

const QString authorizationField = QStringLiteral("Authorization");
const QString basicScheme = QStringLiteral("Basic");

} // namespace

QNetworkRequest URLRequest::networkRequest() const
{
    QNetworkRequest request(url);
    for (auto it = allHTTPHeaderFields.cbegin(); it != allHTTPHeaderFields.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    return request;
}

std::optional<std::pair<QString, QString>> basicAuthHeader(const QString& username, const QString& password)
{
    const std::optional<QByteArray> credentials = detail::strictUTF8(username + u':' + password);
    if (!credentials)
        return std::nullopt;
    return std::pair{authorizationField, basicScheme + u' ' + QString::fromLatin1(credentials->toBase64())};
}

std::optional<std::pair<QString, QString>> userNamePasswordFromBasicAuthHeader(const URLRequest& request)
{
    const auto field = request.allHTTPHeaderFields.constFind(authorizationField);
    if (field == request.allHTTPHeaderFields.constEnd())
        return std::nullopt;
    QString value = field.value();
    if (value.startsWith(basicScheme))
        value.remove(0, basicScheme.size());
    value = trimming(value, QStringLiteral(" "));
    // Strict Base64: ASCII only, padded to whole groups of four.
    if (value.toLatin1() != value.toUtf8() || value.size() % 4 != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const std::optional<QString> text = detail::strictText(*decoded);
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    return std::pair{parts[0], parts[1]};
}

} // namespace Fundrel
