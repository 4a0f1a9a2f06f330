#pragma once

#include <QByteArray>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace Fundrel {

/// A URL request: what to ask, how, with which header fields and body. Header names keep
/// the letter case they are set with. A plain value; any thread.
struct URLRequest {
    QUrl url;
    QByteArray httpMethod = QByteArrayLiteral("GET");
    QMap<QString, QString> allHTTPHeaderFields;
    QByteArray httpBody;

    /// The request for Qt's network access.
    QNetworkRequest networkRequest() const;
};

/// The field "Authorization" with "Basic " and the Base64 of "<username>:<password>" in
/// UTF-8 (RFC 7617). No pair when the credentials have no UTF-8 form (unpaired
/// surrogates).
std::optional<std::pair<QString, QString>> basicAuthHeader(const QString& username, const QString& password);

/// The user name and password of the request's "Authorization" field (that exact name):
/// an optional "Basic" prefix, spaces around, strict Base64 of UTF-8 text holding exactly
/// one ":". No pair for anything else.
std::optional<std::pair<QString, QString>> userNamePasswordFromBasicAuthHeader(const URLRequest& request);

} // namespace Fundrel
