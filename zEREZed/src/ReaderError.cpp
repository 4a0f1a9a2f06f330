/*
 * Turns a reader error into an English message, adding the stored path for image and HTML
 * failures, and offers the same message as user info under the platform's description key.
 */
#include <zEREZed/ReaderError.h>

namespace zEREZed {

QString ReaderError::errorDescription() const {
    // There is no default branch, so compilers can warn when a new case has no text. A value
    // outside the enumeration gets an empty string.
    switch (m_case) {
    case Case::invalidImage:
        return QStringLiteral("Invalid image at path: ") + m_path;
    case Case::cannotLoadHTML:
        return QStringLiteral("Invalid html resource at path: ") + m_path;
    case Case::bookNotAvailable:
        return QStringLiteral("Book not found");
    case Case::errorInContainer:
    case Case::errorInOpf:
        return QStringLiteral("Invalid book format");
    case Case::authorNameNotAvailable:
        return QStringLiteral("Author name not available");
    case Case::coverNotAvailable:
        return QStringLiteral("Cover image not available");
    case Case::titleNotAvailable:
        return QStringLiteral("Book title not available");
    case Case::fullPathEmpty:
        return QStringLiteral("Book corrupted");
    case Case::opfIsMissingTOC:
        return QStringLiteral("OPDF is missing the TOC");
    }
    return {};
}

QVariantMap ReaderError::errorUserInfo() const {
    return {{Platform::NSLocalizedDescriptionKey, errorDescription()}};
}

} // namespace zEREZed
