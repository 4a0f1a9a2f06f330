/*
 * Turns C++ exceptions into `NSError` values, names them for `what()` and tells cancellation apart
 * from other failures.
 */
#include <Platform/Error.h>

namespace Platform {

// The domain is "Module.Type", or the bare type name without a module.
NSError Error::toNSError() const {
    const QString module = moduleName();
    const QString domain = module.isEmpty() ? typeName() : module + QLatin1Char('.') + typeName();
    return NSError(domain, errorCode(), errorUserInfo(), QStringLiteral("__SwiftNativeNSError"));
}

const char* Error::what() const noexcept {
    // Built at the first call and kept, so the returned pointer outlives this call.
    if (m_what.empty()) {
        try {
            const NSError error = toNSError();
            m_what = QStringLiteral("%1 %2").arg(error.domain()).arg(error.code()).toStdString();
        } catch (...) {
            return "Platform::Error";
        }
    }
    return m_what.c_str();
}

// A null pointer and an exception of unknown type both end as "UnknownError". The outer try
// catches what building the result may itself throw, which would otherwise end the program here.
NSError bridgeError(const std::exception_ptr& error) noexcept {
    try {
        try {
            if (error) {
                std::rethrow_exception(error);
            }
        } catch (const Error& e) {
            return e.toNSError();
        } catch (const std::exception& e) {
            return NSError(QStringLiteral("std.exception"), 1,
                           {{NSLocalizedDescriptionKey, QString::fromUtf8(e.what())}});
        } catch (...) {
        }
        return NSError(QStringLiteral("UnknownError"), 1);
    } catch (...) {
        return NSError();
    }
}

bool isTaskCancellation(const std::exception_ptr& error) noexcept {
    if (!error) {
        return false;
    }
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Platform
