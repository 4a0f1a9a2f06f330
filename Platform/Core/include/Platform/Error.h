#pragma once

#include <Platform/NSError.h>

#include <QString>

#include <exception>
#include <string>

namespace Platform {

/// The base of every error the system throws (our "error protocol").
///
/// Each error type states in code what the platform would otherwise learn by reflection:
/// its plain type name ("SecureWriteError"), its module ("CoreFileSystem"), its integer
/// code (the case's position, or its raw value) and its user information. The standard
/// bridging to the platform error object (`toNSError`) gives the domain
/// "<module>.<type name>", that code and that user information; a type may override it.
class Error : public std::exception {
public:
    ~Error() override = default;

    /// Plain name of the error's type, without module prefix.
    virtual QString typeName() const = 0;
    /// Name of the module that declares the type (the first part of the bridged domain).
    virtual QString moduleName() const = 0;
    /// Integer code of the bridged error object.
    virtual qint64 errorCode() const { return 0; }
    /// User information of the bridged error object.
    virtual QVariantMap errorUserInfo() const { return {}; }

    /// The platform's standard conversion of this error into an error object.
    virtual NSError toNSError() const;

    /// "<domain> <code>", computed once; what std::exception reports.
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

/// An `NSError` thrown as it is (errors that come from the platform itself).
class NSErrorException final : public Error {
public:
    explicit NSErrorException(NSError error) : m_error(std::move(error)) {}

    const NSError& error() const { return m_error; }

    QString typeName() const override { return m_error.className(); }
    QString moduleName() const override { return {}; }
    qint64 errorCode() const override { return m_error.code(); }
    QVariantMap errorUserInfo() const override { return m_error.userInfo(); }
    NSError toNSError() const override { return m_error; }

private:
    NSError m_error;
};

/// The task-cancellation error of the concurrency runtime ("Swift.CancellationError", 1
/// when bridged, as the platform does).
class CancellationError final : public Error {
public:
    QString typeName() const override { return QStringLiteral("CancellationError"); }
    QString moduleName() const override { return QStringLiteral("Swift"); }
    qint64 errorCode() const override { return 1; }
};

/// Bridges any thrown error to the platform error object:
/// a `Platform::Error` gives its `toNSError()`; a standard exception gives the domain
/// "std.exception", code 1 and its `what()` as the localized description; anything else
/// gives the domain "UnknownError", code 1. Never throws.
NSError bridgeError(const std::exception_ptr& error) noexcept;

/// True when the thrown error is the runtime's `CancellationError`.
bool isTaskCancellation(const std::exception_ptr& error) noexcept;

} // namespace Platform
