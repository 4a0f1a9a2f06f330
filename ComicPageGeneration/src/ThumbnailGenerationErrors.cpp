/*
 * Implements two error types for thumbnail work, one for comics and one for the image generator.
 * Each maps its case to a numeric code and a text label, and exposes the data it carries as a user
 * info map and a list of underlying errors. Factories that need a path build the error first and
 * fill in the path afterwards.
 */
#include <ComicPageGeneration/ThumbnailGenerationErrors.h>

namespace ComicPageGeneration {

ComicThumbnailGenerationError ComicThumbnailGenerationError::unableToWriteThumbnailToDisk(QString path) {
    ComicThumbnailGenerationError result(Case::unableToWriteThumbnailToDisk);
    result.m_path = std::move(path);
    return result;
}

// The codes are written out instead of taken from the enum's order, so reordering the cases leaves
// them unchanged. Renumbering one changes what receivers of the code see.
qint64 ComicThumbnailGenerationError::errorCode() const {
    switch (m_case) {
    case Case::unableToWriteThumbnailToDisk: return 0;
    case Case::unableToDecodeImage: return 1;
    case Case::unableToGenerateThumbnail: return 2;
    case Case::comicCoverImageNotFound: return 3;
    case Case::invalidImageData: return 4;
    case Case::invalidComicFile: return 5;
    case Case::unexpectedError: return 6;
    }
    // Reached only by a value outside the listed cases. Leaving out a default lets compilers warn
    // when a new case has no code.
    return 0;
}

QString ComicThumbnailGenerationError::caseLabel() const {
    switch (m_case) {
    case Case::comicCoverImageNotFound: return QStringLiteral("comicCoverImageNotFound");
    case Case::invalidImageData: return QStringLiteral("invalidImageData");
    case Case::invalidComicFile: return QStringLiteral("invalidComicFile");
    case Case::unableToWriteThumbnailToDisk: return QStringLiteral("unableToWriteThumbnailToDisk");
    case Case::unexpectedError: return QStringLiteral("unexpectedError");
    case Case::unableToDecodeImage: return QStringLiteral("unableToDecodeImage");
    case Case::unableToGenerateThumbnail: return QStringLiteral("unableToGenerateThumbnail");
    }
    return {};
}

// Only the write failure carries a path; the other cases return no map at all, which differs from
// an empty one.
std::optional<QVariantMap> ComicThumbnailGenerationError::transformableUserInfo() const {
    if (m_case == Case::unableToWriteThumbnailToDisk) {
        return QVariantMap{{QStringLiteral("path"), m_path}};
    }
    return std::nullopt;
}

// Any case that holds an error reports it, and a null pointer gives an empty list, so receivers
// never get a null entry.
QList<std::exception_ptr> ComicThumbnailGenerationError::payloadErrors() const {
    return m_error ? QList<std::exception_ptr>{m_error} : QList<std::exception_ptr>{};
}

// Keeps both the path, for the user info, and the exception that stopped the reading, for
// payloadErrors.
ImageThumbnailGeneratorError ImageThumbnailGeneratorError::unableToReadImageData(QString path, std::exception_ptr error) {
    ImageThumbnailGeneratorError result(Case::unableToReadImageData, std::move(error));
    result.m_path = std::move(path);
    return result;
}

// The numbering is separate from the other type's: unableToDecodeImage is 0 here and 1 there, so a
// code means something only together with its error type.
qint64 ImageThumbnailGeneratorError::errorCode() const {
    switch (m_case) {
    case Case::unableToDecodeImage: return 0;
    case Case::unexpected: return 1;
    case Case::unableToReadImageData: return 2;
    case Case::unableToGenerateImageFromContext: return 3;
    case Case::unableToGetImageFromData: return 4;
    }
    return 0;
}

// The labels equal the enumerator names and must be changed by hand when a case is renamed.
QString ImageThumbnailGeneratorError::caseLabel() const {
    switch (m_case) {
    case Case::unableToDecodeImage: return QStringLiteral("unableToDecodeImage");
    case Case::unableToGenerateImageFromContext: return QStringLiteral("unableToGenerateImageFromContext");
    case Case::unexpected: return QStringLiteral("unexpected");
    case Case::unableToGetImageFromData: return QStringLiteral("unableToGetImageFromData");
    case Case::unableToReadImageData: return QStringLiteral("unableToReadImageData");
    }
    return {};
}

std::optional<QVariantMap> ImageThumbnailGeneratorError::transformableUserInfo() const {
    if (m_case == Case::unableToReadImageData) {
        return QVariantMap{{QStringLiteral("path"), m_path}};
    }
    return std::nullopt;
}

QList<std::exception_ptr> ImageThumbnailGeneratorError::payloadErrors() const {
    // The decoding and unexpected cases keep their error to themselves.
    if (m_case == Case::unableToReadImageData && m_error) {
        return {m_error};
    }
    return {};
}

} // namespace ComicPageGeneration
