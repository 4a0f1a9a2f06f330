/*
 * Builds the errors of opening a compressed file and translates them into labels, codes, user info
 * and text. Each factory fills only the fields its case needs, and the describing methods switch
 * on the case before they read a field. Nested extractor errors and general causes share one
 * exception pointer, which payloadErrors hands on.
 */
#include <ComicPageExtraction/CompressedFileError.h>

namespace ComicPageExtraction {

namespace {

const QString kFileNameKey = QStringLiteral("CompressedFileName");
const QString kExtensionKey = QStringLiteral("CompressedFileExtension");

} // namespace

CompressedFileError CompressedFileError::unsupportedFormat(QString fileName, QString extension)
{
    CompressedFileError error(Case::unsupportedFormat);
    error.m_fileName = std::move(fileName);
    error.m_extension = std::move(extension);
    return error;
}

CompressedFileError CompressedFileError::zipError(ZIPFileExtractorError nested)
{
    CompressedFileError error(Case::zipError);
    // Wrapping the typed error lets it share a field with arbitrary causes; getting the type back
    // takes a rethrow and a matching catch.
    error.m_error = std::make_exception_ptr(std::move(nested));
    return error;
}

CompressedFileError CompressedFileError::rarError(RARFileExtractorError nested)
{
    CompressedFileError error(Case::rarError);
    error.m_error = std::make_exception_ptr(std::move(nested));
    return error;
}

CompressedFileError CompressedFileError::unableToOpenFile(QString fileName, std::exception_ptr cause)
{
    CompressedFileError error(Case::unableToOpenFile);
    error.m_fileName = std::move(fileName);
    error.m_error = std::move(cause);
    return error;
}

CompressedFileError CompressedFileError::unexpected()
{
    return CompressedFileError(Case::unexpected);
}

QString CompressedFileError::caseLabel() const
{
    switch (m_case) {
    case Case::unsupportedFormat: return QStringLiteral("unsupportedFormat");
    case Case::zipError: return QStringLiteral("zipError");
    case Case::rarError: return QStringLiteral("rarError");
    case Case::unableToOpenFile: return QStringLiteral("unableToOpenFile");
    // Leaving by break, with no default label, lets a compiler warn about a case added later but
    // not handled here.
    case Case::unexpected: break;
    }
    return QStringLiteral("unexpected");
}

// The codes are written out instead of cast from the enum, so reordering the cases does not change
// them. They do not follow the order below: unableToOpenFile gives 6, unexpected gives 5.
qint64 CompressedFileError::transformableErrorCode() const
{
    switch (m_case) {
    case Case::unsupportedFormat: return 0;
    case Case::zipError: return 1;
    case Case::rarError: return 2;
    case Case::unableToOpenFile: return 6;
    case Case::unexpected: break;
    }
    return 5;
}

std::optional<QVariantMap> CompressedFileError::transformableUserInfo() const
{
    switch (m_case) {
    case Case::unsupportedFormat: return QVariantMap {{kFileNameKey, m_fileName}, {kExtensionKey, m_extension}};
    case Case::unableToOpenFile: return QVariantMap {{kFileNameKey, m_fileName}};
    // The remaining cases have no file name or extension set, so they give no map at all rather
    // than an empty one.
    default: return std::nullopt;
    }
}

std::optional<QString> CompressedFileError::transformableLocalizedDescription() const
{
    switch (m_case) {
    case Case::unsupportedFormat: return m_extension + QStringLiteral(" is not a supported format");
    case Case::unableToOpenFile: return QStringLiteral("Unable to open file ") + m_fileName;
    case Case::unexpected: return QStringLiteral("Unexpected error");
    // The zipError and rarError cases supply no text of their own; their detail is in the nested
    // error.
    default: return std::nullopt;
    }
}

QList<std::exception_ptr> CompressedFileError::payloadErrors() const
{
    return m_error ? QList<std::exception_ptr> {m_error} : QList<std::exception_ptr> {};
}

} // namespace ComicPageExtraction
