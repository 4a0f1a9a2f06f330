#pragma once

#include <Fundrel/HTTPStatusCode.h>
#include <Fundrel/URLRequest.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Error.h>

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

namespace Fundrel {

/// A response that is not an HTTP one (of a file URL, for example).
struct URLResponse {
    QUrl url;
    QString mimeType;
    /// -1 when unknown.
    qint64 expectedContentLength = -1;
};

/// An HTTP response: its URL (after redirects), status code and header fields.
struct HTTPURLResponse {
    QUrl url;
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headerFields;

    /// The status code's case; no case for a code outside the list.
    std::optional<HTTPStatusCode> status() const { return HTTPStatusCode::fromRawValue(statusCode); }
};

/// The result of a request: the body, when there is one, and the HTTP response.
struct DataTaskCompletion {
    std::optional<QByteArray> data;
    HTTPURLResponse response;
};

/// A request that did not end with an HTTP response. Bridged as
/// "Fundrel.HTTPRequestError" with the case's position as code.
class HTTPRequestError final : public Platform::Error {
public:
    enum class Case { unexpectedResponse, unknown };

    /// The response that was not an HTTP response.
    static HTTPRequestError unexpectedResponse(URLResponse response) { return HTTPRequestError(std::move(response)); }
    static HTTPRequestError unknown() { return HTTPRequestError(std::nullopt); }

    Case value() const { return m_response ? Case::unexpectedResponse : Case::unknown; }
    const std::optional<URLResponse>& response() const { return m_response; }

    QString typeName() const override { return QStringLiteral("HTTPRequestError"); }
    QString moduleName() const override { return QStringLiteral("Fundrel"); }
    qint64 errorCode() const override { return qint64(value()); }

private:
    explicit HTTPRequestError(std::optional<URLResponse> response) : m_response(std::move(response)) {}

    std::optional<URLResponse> m_response;
};

/// Called with the reply of a request as soon as it exists, on the main thread: the place
/// to follow its progress, redirects or TLS errors.
using TaskDelegate = std::function<void(QNetworkReply& reply)>;

/// Runs the request on the loader and answers with its HTTP response, whatever its status
/// (a 404 comes back like a 200). Runs on the main actor; the loader must live until the
/// request ends. Throws the loader's error as a platform error of "NSURLErrorDomain"
/// (unchanged in meaning: -1004 cannot connect, -1001 timed out, -1100 missing file, ...),
/// or `HTTPRequestError` when the response is not an HTTP one (`unexpectedResponse`) or
/// there is none (`unknown`). Cancelling the awaiting task does not end the request.
Platform::Async<DataTaskCompletion> makeHTTPURLRequest(QNetworkAccessManager& session, URLRequest request,
                                                       TaskDelegate taskDelegate = {});

} // namespace Fundrel
