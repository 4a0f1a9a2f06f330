#include <Fundrel/HTTPRequest.h>

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>

#include <QNetworkReply>

namespace Fundrel {

namespace {

// The URL-loading error codes of the loader's failures.
qint64 urlErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return -999;
    case QNetworkReply::ProtocolInvalidOperationError:
        return -1000;
    case QNetworkReply::TimeoutError:
        return -1001;
    case QNetworkReply::ProtocolUnknownError:
        return -1002;
    case QNetworkReply::HostNotFoundError:
        return -1003;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return -1004;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return -1005;
    case QNetworkReply::TooManyRedirectsError:
        return -1007;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return -1009;
    case QNetworkReply::ContentNotFoundError:
        return -1100;
    case QNetworkReply::ContentAccessDenied:
        return -1102;
    case QNetworkReply::SslHandshakeFailedError:
        return -1200;
    default:
        return -1;
    }
}

Platform::NSErrorException loaderError(const QNetworkReply& reply)
{
    return Platform::NSErrorException(Platform::NSError(
        Platform::NSURLErrorDomain, urlErrorCode(reply.error()),
        {{Platform::NSLocalizedDescriptionKey, reply.errorString()},
         {QStringLiteral("NSErrorFailingURLKey"), reply.url()}}));
}

// The handler's choice, first that applies: an HTTP response (whatever its status), the
// loader's error, a response of another kind, nothing.
void complete(QNetworkReply& reply, const Platform::CheckedThrowingContinuation<DataTaskCompletion>& continuation)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        HTTPURLResponse response{reply.url(), status.toInt(), {}};
        for (const auto& header : reply.rawHeaderPairs())
            response.headerFields.append({header.first, header.second});
        const QByteArray body = reply.readAll();
        continuation.resume(DataTaskCompletion{body, std::move(response)});
    } else if (reply.error() != QNetworkReply::NoError) {
        continuation.resumeThrowing(loaderError(reply));
    } else if (reply.url().isValid()) {
        continuation.resumeThrowing(HTTPRequestError::unexpectedResponse(
            URLResponse{reply.url(), reply.header(QNetworkRequest::ContentTypeHeader).toString(),
                        reply.header(QNetworkRequest::ContentLengthHeader).isValid()
                            ? reply.header(QNetworkRequest::ContentLengthHeader).toLongLong()
                            : -1}));
    } else {
        continuation.resumeThrowing(HTTPRequestError::unknown());
    }
}

// The loader's own operations for the common methods (its file and data back ends know
// only these), a custom request for the others.
QNetworkReply* send(QNetworkAccessManager& session, const URLRequest& request)
{
    const QNetworkRequest networkRequest = request.networkRequest();
    const QByteArray method = request.httpMethod.toUpper();
    if (method == "GET" && request.httpBody.isEmpty())
        return session.get(networkRequest);
    if (method == "HEAD")
        return session.head(networkRequest);
    if (method == "POST")
        return session.post(networkRequest, request.httpBody);
    if (method == "PUT")
        return session.put(networkRequest, request.httpBody);
    if (method == "DELETE" && request.httpBody.isEmpty())
        return session.deleteResource(networkRequest);
    return session.sendCustomRequest(networkRequest, request.httpMethod, request.httpBody);
}

} // namespace

Platform::Async<DataTaskCompletion> makeHTTPURLRequest(QNetworkAccessManager& session, URLRequest request,
                                                       TaskDelegate taskDelegate)
{
    co_await Platform::MainActor::shared().enter();
    co_return co_await Platform::withCheckedThrowingContinuation<DataTaskCompletion>(
        "makeHTTPURLRequest", [&session, &request, &taskDelegate](auto continuation) {
            QNetworkReply* reply = send(session, request);
            if (taskDelegate)
                taskDelegate(*reply);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, continuation] {
                complete(*reply, continuation);
                reply->deleteLater();
            });
        });
}

} // namespace Fundrel
