/*
 * Builds the page load errors that carry plain values and translates each case into its code,
 * label, user info and nested errors. The switches work from the case alone, so a new case needs
 * an entry in the code and label tables.
 */
#include <ComicPageGeneration/ComicPageLoadError.h>

namespace ComicPageGeneration {

ComicPageLoadError ComicPageLoadError::unableToReadFromDisk(QString path) {
    ComicPageLoadError result(Case::unableToReadFromDisk);
    result.m_path = std::move(path);
    return result;
}

// Index 12 in a comic of 10 pages is stored as given and later reported as index 12, total_pages
// 10.
ComicPageLoadError ComicPageLoadError::pageIndexIsOutOfBounds(qint64 index, qint64 totalPages) {
    ComicPageLoadError result(Case::pageIndexIsOutOfBounds);
    result.m_index = index;
    result.m_totalPages = totalPages;
    return result;
}

qint64 ComicPageLoadError::errorCode() const {
    // The platform numbers the cases that carry values first, then the two without.
    switch (m_case) {
    // A hand-kept table, separate from the enum's own values. Changing a number changes the code
    // reported for that failure.
    case Case::unableToLoadThumbnail: return 0;
    case Case::unableToRestoreCache: return 1;
    case Case::unableToReadFromDisk: return 2;
    case Case::unableToExtract: return 3;
    case Case::unexpected: return 4;
    case Case::unableToDecodeImage: return 5;
    case Case::pageIndexIsOutOfBounds: return 6;
    case Case::unableToGenerateThumbnail: return 7;
    case Case::cancelled: return 8;
    case Case::unableToLoad: return 9;
    }
    // Reached only by a value outside the enumerators; it then shares 0 with
    // unableToLoadThumbnail.
    return 0;
}

QString ComicPageLoadError::caseLabel() const {
    switch (m_case) {
    case Case::cancelled: return QStringLiteral("cancelled");
    case Case::unableToLoadThumbnail: return QStringLiteral("unableToLoadThumbnail");
    case Case::unableToRestoreCache: return QStringLiteral("unableToRestoreCache");
    case Case::unableToLoad: return QStringLiteral("unableToLoad");
    case Case::unableToReadFromDisk: return QStringLiteral("unableToReadFromDisk");
    case Case::unableToExtract: return QStringLiteral("unableToExtract");
    case Case::unexpected: return QStringLiteral("unexpected");
    case Case::unableToDecodeImage: return QStringLiteral("unableToDecodeImage");
    case Case::pageIndexIsOutOfBounds: return QStringLiteral("pageIndexIsOutOfBounds");
    case Case::unableToGenerateThumbnail: return QStringLiteral("unableToGenerateThumbnail");
    }
    return {};
}

std::optional<QVariantMap> ComicPageLoadError::transformableUserInfo() const {
    switch (m_case) {
    case Case::unableToReadFromDisk:
        return QVariantMap{{QStringLiteral("path"), m_path}};
    case Case::pageIndexIsOutOfBounds:
        return QVariantMap{{QStringLiteral("index"), m_index}, {QStringLiteral("total_pages"), m_totalPages}};
    // None, rather than an empty map, tells the receiver that the case has no values to report.
    default:
        return std::nullopt;
    }
}

// The list holds at most one error and never a null pointer, so a case without a nested error
// gives an empty list.
QList<std::exception_ptr> ComicPageLoadError::payloadErrors() const {
    if (m_error) {
        return {m_error};
    }
    return {};
}

} // namespace ComicPageGeneration
