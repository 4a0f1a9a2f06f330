#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Platform {

/// Standard user-information keys of the platform error object.
inline const QString NSLocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString NSUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

/// The URL-loading error domain (cancellation is code -999 there).
inline const QString NSURLErrorDomain = QStringLiteral("NSURLErrorDomain");

/// The platform error object: a domain, an integer code and user information.
///
/// An immutable value, safe to copy and share between threads. An underlying error is
/// stored in the user information under `NSUnderlyingErrorKey` as a `QVariant` holding an
/// `NSError`. `className()` is the name of the object's run-time class as the platform
/// reports it ("NSError" for objects made directly, another name for bridged errors).
class NSError {
public:
    NSError() = default;
    NSError(QString domain, qint64 code, QVariantMap userInfo = {},
            QString className = QStringLiteral("NSError"));

    const QString& domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    const QString& className() const { return m_className; }

    /// The description under `NSLocalizedDescriptionKey`, else a generic text naming
    /// the domain and code, as the platform gives it.
    QString localizedDescription() const;

    /// The error under `NSUnderlyingErrorKey`, when that entry holds an `NSError`.
    std::optional<NSError> underlyingError() const;

    bool operator==(const NSError& other) const;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
    QString m_className = QStringLiteral("NSError");
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::NSError)
