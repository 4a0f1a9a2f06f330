#pragma once

#include <Platform/Error.h>
#include <Platform/NSError.h>

#include <exception>

namespace Fundrel {

/// The photo library's error domain.
inline const QString ALAssetsLibraryErrorDomain = QStringLiteral("ALAssetsLibraryErrorDomain");

/// Tests on any thrown error. Each bridges the error to the platform error object
/// (`Platform::bridgeError`) and compares domain (exactly) and code; they never fail.
/// `isCancelError` is also true for the runtime's `Platform::CancellationError`.
/// A null `exception_ptr` is no error: every test is false.
bool isCancelError(const std::exception_ptr& error) noexcept;
bool isSSLError(const std::exception_ptr& error) noexcept;
bool isServerCertificateUntrustedError(const std::exception_ptr& error) noexcept;

/// The same tests on an error caught as `Platform::Error`.
bool isCancelError(const Platform::Error& error) noexcept;
bool isSSLError(const Platform::Error& error) noexcept;
bool isServerCertificateUntrustedError(const Platform::Error& error) noexcept;

/// The tests on the platform error object itself: `NSURLErrorDomain` with -999
/// (cancelled), -1200 (secure connection failed), -1202 (server certificate untrusted).
/// The object form of a task-cancellation error is not a cancel error here.
bool isCancelError(const Platform::NSError& error) noexcept;
bool isSSLError(const Platform::NSError& error) noexcept;
bool isServerCertificateUntrustedError(const Platform::NSError& error) noexcept;
/// `ALAssetsLibraryErrorDomain` with -3310: the photo library's data is unavailable.
bool isPhotoLibraryUnavailableData(const Platform::NSError& error) noexcept;

} // namespace Fundrel
