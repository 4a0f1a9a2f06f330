#pragma once

#include <Platform/Error.h>

#include <QHash>

#include <optional>

namespace Fundrel {

/// An HTTP status code of the product's list (the standard codes and 306, 444, 495, 496,
/// 497, 499; no 103, 419, 420, 425, 430 or 509). Also an error: bridged as
/// "Fundrel.HTTPStatusCode" with the status code as its code. A cheap value; any thread.
class HTTPStatusCode final : public Platform::Error {
public:
    enum class Case : int {
        continue_ = 100,
        switchingProtocols = 101,
        processing = 102,
        ok = 200,
        created = 201,
        accepted = 202,
        nonAuthoritativeInformation = 203,
        noContent = 204,
        resetContent = 205,
        partialContent = 206,
        multiStatus = 207,
        alreadyReported = 208,
        IMUsed = 226,
        multipleChoices = 300,
        movedPermanently = 301,
        found = 302,
        seeOther = 303,
        notModified = 304,
        useProxy = 305,
        switchProxy = 306,
        temporaryRedirect = 307,
        permenantRedirect = 308,
        badRequest = 400,
        unauthorized = 401,
        paymentRequired = 402,
        forbidden = 403,
        notFound = 404,
        methodNotAllowed = 405,
        notAcceptable = 406,
        proxyAuthenticationRequired = 407,
        requestTimeout = 408,
        conflict = 409,
        gone = 410,
        lengthRequired = 411,
        preconditionFailed = 412,
        payloadTooLarge = 413,
        URITooLong = 414,
        unsupportedMediaType = 415,
        rangeNotSatisfiable = 416,
        expectationFailed = 417,
        teapot = 418,
        misdirectedRequest = 421,
        unprocessableEntity = 422,
        locked = 423,
        failedDependency = 424,
        upgradeRequired = 426,
        preconditionRequired = 428,
        tooManyRequests = 429,
        requestHeaderFieldsTooLarge = 431,
        noResponse = 444,
        unavailableForLegalReasons = 451,
        SSLCertificateError = 495,
        SSLCertificateRequired = 496,
        HTTPRequestSentToHTTPSPort = 497,
        clientClosedRequest = 499,
        internalServerError = 500,
        notImplemented = 501,
        badGateway = 502,
        serviceUnavailable = 503,
        gatewayTimeout = 504,
        HTTPVersionNotSupported = 505,
        variantAlsoNegotiates = 506,
        insufficientStorage = 507,
        loopDetected = 508,
        notExtended = 510,
        networkAuthenticationRequired = 511,
    };

    /// The class of a code by its hundreds.
    enum class ResponseType { informational, success, redirection, clientError, serverError, undefined };

    HTTPStatusCode(Case value) : m_case(value) {} // NOLINT: a case converts to its code

    /// The case of the code; no case for a code outside the list.
    static std::optional<HTTPStatusCode> fromRawValue(int rawValue);

    Case value() const { return m_case; }
    int rawValue() const { return int(m_case); }
    ResponseType responseType() const;
    /// A client or server error (400 and above).
    bool isAnError() const;
    bool isClientError() const;
    bool isServerError() const;

    QString typeName() const override { return QStringLiteral("HTTPStatusCode"); }
    QString moduleName() const override { return QStringLiteral("Fundrel"); }
    qint64 errorCode() const override { return rawValue(); }

    friend bool operator==(const HTTPStatusCode& a, const HTTPStatusCode& b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(const HTTPStatusCode& code, size_t seed = 0)
{
    return ::qHash(code.rawValue(), seed);
}

} // namespace Fundrel
