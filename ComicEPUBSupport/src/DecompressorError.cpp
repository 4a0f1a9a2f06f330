/*
 * Turns each case of a book-opening error into the localized description that its user info
 * carries; only the missing-file case adds data of its own, the archive path that was asked for.
 */
#include <ComicEPUBSupport/DecompressorError.h>

namespace ComicEPUBSupport {

QVariantMap DecompressorError::errorUserInfo() const {
    switch (m_case) {
    case Case::archivedFileNotFound:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The book holds no file at ") + m_path}};
    case Case::invalidFormat:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The file is not a book that can be opened")}};
    case Case::unableToCalculateContent:
        return {{Platform::NSLocalizedDescriptionKey, QStringLiteral("The book's content cannot be listed")}};
    }
    return {};
}

} // namespace ComicEPUBSupport
