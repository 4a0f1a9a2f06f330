/*
 * Turns a plain number into a known HTTP status and sorts statuses into response classes.
 * fromRawValue looks the number up in a fixed list of cases, so a status obtained from it is one
 * of those listed. The class comes from the hundreds digit alone, and the error checks are built
 * on that class.
 */
#include <Fundrel/HTTPStatusCode.h>

#include <array>

namespace Fundrel {

namespace {

using Case = HTTPStatusCode::Case;

// The lookup sees only what is listed here: a case added to the enum but not to this list would be
// refused by fromRawValue. The array takes its length from the initialisers, so there is no count
// to update.
constexpr std::array allCases{
    Case::continue_, Case::switchingProtocols, Case::processing, Case::ok, Case::created, Case::accepted,
    Case::nonAuthoritativeInformation, Case::noContent, Case::resetContent, Case::partialContent,
    Case::multiStatus, Case::alreadyReported, Case::IMUsed, Case::multipleChoices, Case::movedPermanently,
    Case::found, Case::seeOther, Case::notModified, Case::useProxy, Case::switchProxy, Case::temporaryRedirect,
    Case::permenantRedirect, Case::badRequest, Case::unauthorized, Case::paymentRequired, Case::forbidden,
    Case::notFound, Case::methodNotAllowed, Case::notAcceptable, Case::proxyAuthenticationRequired,
    Case::requestTimeout, Case::conflict, Case::gone, Case::lengthRequired, Case::preconditionFailed,
    Case::payloadTooLarge, Case::URITooLong, Case::unsupportedMediaType, Case::rangeNotSatisfiable,
    Case::expectationFailed, Case::teapot, Case::misdirectedRequest, Case::unprocessableEntity, Case::locked,
    Case::failedDependency, Case::upgradeRequired, Case::preconditionRequired, Case::tooManyRequests,
    Case::requestHeaderFieldsTooLarge, Case::noResponse, Case::unavailableForLegalReasons,
    Case::SSLCertificateError, Case::SSLCertificateRequired, Case::HTTPRequestSentToHTTPSPort,
    Case::clientClosedRequest, Case::internalServerError, Case::notImplemented, Case::badGateway,
    Case::serviceUnavailable, Case::gatewayTimeout, Case::HTTPVersionNotSupported, Case::variantAlsoNegotiates,
    Case::insufficientStorage, Case::loopDetected, Case::notExtended, Case::networkAuthenticationRequired,
};

} // namespace

// Compares with each listed case instead of casting, because a cast would also accept numbers that
// no case has. Such a number gives an empty result.
std::optional<HTTPStatusCode> HTTPStatusCode::fromRawValue(int rawValue)
{
    for (Case value : allCases) {
        if (int(value) == rawValue)
            return HTTPStatusCode(value);
    }
    return std::nullopt;
}

HTTPStatusCode::ResponseType HTTPStatusCode::responseType() const
{
    // Integer division drops the last two digits: 404 / 100 is 4, a client error.
    switch (rawValue() / 100) {
    case 1:
        return ResponseType::informational;
    case 2:
        return ResponseType::success;
    case 3:
        return ResponseType::redirection;
    case 4:
        return ResponseType::clientError;
    case 5:
        return ResponseType::serverError;
    default:
        return ResponseType::undefined;
    }
}

// The 4xx and 5xx classes count as errors; a redirection or an undefined class does not.
bool HTTPStatusCode::isAnError() const
{
    return isClientError() || isServerError();
}

bool HTTPStatusCode::isClientError() const
{
    return responseType() == ResponseType::clientError;
}

bool HTTPStatusCode::isServerError() const
{
    return responseType() == ResponseType::serverError;
}

} // namespace Fundrel
