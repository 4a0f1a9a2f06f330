/*
 * Builds page errors through named factories that share one path field and one cause field, and
 * passes the cause on for error reporting.
 */
#include <ComicPageExtraction/ComicPageError.h>

namespace ComicPageExtraction {

ComicPageError::ComicPageError(Case errorCase, QString filePath, std::exception_ptr error)
    : m_case(errorCase), m_filePath(std::move(filePath)), m_error(std::move(error)) {}

ComicPageError ComicPageError::invalidFileFormat(QString filePath, std::exception_ptr error) {
    return ComicPageError(Case::invalidFileFormat, std::move(filePath), std::move(error));
}

// The file path stays empty for this case; the cause is the whole payload.
ComicPageError ComicPageError::unableToExtract(std::exception_ptr error) {
    return ComicPageError(Case::unableToExtract, {}, std::move(error));
}

QString ComicPageError::caseLabel() const {
    return m_case == Case::invalidFileFormat ? QStringLiteral("invalidFileFormat")
                                             : QStringLiteral("unableToExtract");
}

// A null cause gives an empty list, so a caller can rethrow each element without checking it
// first.
QList<std::exception_ptr> ComicPageError::payloadErrors() const {
    return m_error ? QList<std::exception_ptr>{m_error} : QList<std::exception_ptr>{};
}

} // namespace ComicPageExtraction
