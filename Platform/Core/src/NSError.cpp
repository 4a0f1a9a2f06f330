/*
 * An error value compared by content, with a readable text and an optional nested error drawn from
 * its user info.
 */
#include <Platform/NSError.h>

namespace Platform {

NSError::NSError(QString domain, qint64 code, QVariantMap userInfo, QString className)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo)),
      m_className(std::move(className)) {}

QString NSError::localizedDescription() const {
    const auto it = m_userInfo.constFind(NSLocalizedDescriptionKey);
    if (it != m_userInfo.constEnd() && it->canConvert<QString>()) {
        return it->toString();
    }
    // Without a usable description, domain "Net" and code 5 give a text ending in "(Net error
    // 5.)".
    return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)")
        .arg(m_domain)
        .arg(m_code);
}

std::optional<NSError> NSError::underlyingError() const {
    const auto it = m_userInfo.constFind(NSUnderlyingErrorKey);
    // The exact type is required besides convertibility, so a value that merely converts to
    // `NSError` isn't taken for a nested error.
    if (it != m_userInfo.constEnd() && it->canConvert<NSError>() &&
        it->metaType() == QMetaType::fromType<NSError>()) {
        return it->value<NSError>();
    }
    return std::nullopt;
}

bool NSError::operator==(const NSError& other) const {
    return m_domain == other.m_domain && m_code == other.m_code &&
           m_userInfo == other.m_userInfo && m_className == other.m_className;
}

} // namespace Platform
