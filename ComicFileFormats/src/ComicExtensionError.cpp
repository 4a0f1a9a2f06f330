/*
 * Derives an extension error's label, domain name and user information from its code, and exposes
 * the stored text only for `invalidExtension`, so the empty text the other cases hold is never
 * taken for a payload.
 */
#include <ComicFileFormats/ComicExtensionError.h>

namespace ComicFileFormats {

std::optional<QString> ComicExtensionError::fileExtension() const {
    if (m_code == Code::invalidExtension) {
        return m_fileExtension;
    }
    return std::nullopt;
}

QString ComicExtensionError::caseLabel() const {
    switch (m_code) {
    case Code::missingExtension:
        return QStringLiteral("missingExtension");
    case Code::invalidExtension:
        return QStringLiteral("invalidExtension");
    case Code::unexpected:
        break;
    }
    return QStringLiteral("unexpected");
}

QString ComicExtensionError::transformableDomainName() const {
    if (m_code == Code::invalidExtension) {
        // For "jpg" this gives "invalidExtension.jpg", so the domain differs with each refused
        // extension.
        return QStringLiteral("invalidExtension.") + m_fileExtension;
    }
    return caseLabel();
}

std::optional<QVariantMap> ComicExtensionError::transformableUserInfo() const {
    if (m_code == Code::invalidExtension) {
        return QVariantMap{{QStringLiteral("file_extension"), m_fileExtension}};
    }
    return std::nullopt;
}

} // namespace ComicFileFormats
