#pragma once

#include <Platform/Error.h>

#include <exception>

namespace FilePacking {

/// The engines' failure wrapper: a plain error around the engine's or library's own error.
/// Bridges as "FilePacking.UnpackError", code 1, without user information.
class UnpackError final : public Platform::Error {
public:
    UnpackError() = default;
    explicit UnpackError(std::exception_ptr underlyingError)
        : m_underlyingError(std::move(underlyingError)) {}

    /// The failure that caused it; null when there is none.
    const std::exception_ptr& underlyingError() const { return m_underlyingError; }

    /// The underlying error when it is of type `E`, else null. The pointer lives as long as
    /// this error (and its copies).
    template<class E>
    const E* underlying() const
    {
        if (!m_underlyingError)
            return nullptr;
        try {
            std::rethrow_exception(m_underlyingError);
        } catch (const E& error) {
            return &error;
        } catch (...) {
            return nullptr;
        }
    }

    QString typeName() const override { return QStringLiteral("UnpackError"); }
    QString moduleName() const override { return QStringLiteral("FilePacking"); }
    qint64 errorCode() const override { return 1; }

private:
    std::exception_ptr m_underlyingError;
};

} // namespace FilePacking
