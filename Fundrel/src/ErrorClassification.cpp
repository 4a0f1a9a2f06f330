/*
 * Answers whether an error is of one particular kind, such as a cancelled request or a failed
 * secure connection. Errors arrive as an NSError, an exception pointer or a platform Error; the
 * last two are converted to an NSError and then compared by domain and code. Cancellation has a
 * second form, a cancelled task, which is tested on the original error before the conversion.
 */
#include <Fundrel/ErrorClassification.h>

namespace Fundrel {

namespace {

constexpr qint64 kCancelled = -999;
constexpr qint64 kSecureConnectionFailed = -1200;
constexpr qint64 kServerCertificateUntrusted = -1202;
constexpr qint64 kPhotoLibraryDataUnavailable = -3310;

// Both parts have to agree, since the same code number can mean something else in another domain.
bool matches(const Platform::NSError& error, const QString& domain, qint64 code) noexcept {
    return error.code() == code && error.domain() == domain;
}

// The callers are noexcept, so an exception leaving toNSError() would end the program. It is
// caught, and the thrown exception is bridged and classified in place of the error.
Platform::NSError bridged(const Platform::Error& error) noexcept {
    try {
        return error.toNSError();
    } catch (...) {
        return Platform::bridgeError(std::current_exception());
    }
}

} // namespace

bool isCancelError(const Platform::NSError& error) noexcept {
    return matches(error, Platform::NSURLErrorDomain, kCancelled);
}
bool isSSLError(const Platform::NSError& error) noexcept {
    return matches(error, Platform::NSURLErrorDomain, kSecureConnectionFailed);
}
bool isServerCertificateUntrustedError(const Platform::NSError& error) noexcept {
    return matches(error, Platform::NSURLErrorDomain, kServerCertificateUntrusted);
}
bool isPhotoLibraryUnavailableData(const Platform::NSError& error) noexcept {
    return matches(error, ALAssetsLibraryErrorDomain, kPhotoLibraryDataUnavailable);
}

bool isCancelError(const std::exception_ptr& error) noexcept {
    // A null pointer holds no error and matches no kind; the two functions below get the same
    // result from the short-circuit of `&&`.
    if (!error) {
        return false;
    }
    return Platform::isTaskCancellation(error) || isCancelError(Platform::bridgeError(error));
}
bool isSSLError(const std::exception_ptr& error) noexcept {
    return error && isSSLError(Platform::bridgeError(error));
}
bool isServerCertificateUntrustedError(const std::exception_ptr& error) noexcept {
    return error && isServerCertificateUntrustedError(Platform::bridgeError(error));
}

bool isCancelError(const Platform::Error& error) noexcept {
    // The cast recognises the cancellation type and anything derived from it, whatever domain and
    // code it would convert to.
    return dynamic_cast<const Platform::CancellationError*>(&error) != nullptr || isCancelError(bridged(error));
}
bool isSSLError(const Platform::Error& error) noexcept { return isSSLError(bridged(error)); }
bool isServerCertificateUntrustedError(const Platform::Error& error) noexcept {
    return isServerCertificateUntrustedError(bridged(error));
}

} // namespace Fundrel
