#pragma once

#include <Utilities/EnumerableError.h>

#include <QString>

#include <exception>

namespace ComicPageGeneration {

/// The page-load error of the page-image generators. Immutable; any thread.
///
/// Two codes: `transformableErrorCode()` (the error model's, the case's number below) and
/// `errorCode()` (the platform's standard bridging, "ComicPageGeneration.ComicPageLoadError":
/// the cases that carry values first, in declaration order, then `cancelled` 8 and
/// `unableToLoad` 9).
class ComicPageLoadError final : public Utilities::EnumerableError {
public:
    enum class Case {
        cancelled = 0,
        unableToLoadThumbnail = 1,
        unableToRestoreCache = 2,
        unableToLoad = 3,
        unableToReadFromDisk = 4,
        unableToExtract = 5,
        unexpected = 6,
        unableToDecodeImage = 7,
        pageIndexIsOutOfBounds = 8,
        unableToGenerateThumbnail = 9,
    };

    static ComicPageLoadError cancelled() { return ComicPageLoadError(Case::cancelled); }
    static ComicPageLoadError unableToLoad() { return ComicPageLoadError(Case::unableToLoad); }
    /// Carries a thumbnail generation error.
    static ComicPageLoadError unableToLoadThumbnail(std::exception_ptr error) { return ComicPageLoadError(Case::unableToLoadThumbnail, std::move(error)); }
    /// Carries a `UIImageDecodingError`.
    static ComicPageLoadError unableToRestoreCache(std::exception_ptr error) { return ComicPageLoadError(Case::unableToRestoreCache, std::move(error)); }
    static ComicPageLoadError unableToReadFromDisk(QString path);
    /// Carries a `ComicPageError`.
    static ComicPageLoadError unableToExtract(std::exception_ptr error) { return ComicPageLoadError(Case::unableToExtract, std::move(error)); }
    /// Carries any error.
    static ComicPageLoadError unexpected(std::exception_ptr error) { return ComicPageLoadError(Case::unexpected, std::move(error)); }
    /// Carries a `UIImageDecodingError`.
    static ComicPageLoadError unableToDecodeImage(std::exception_ptr error) { return ComicPageLoadError(Case::unableToDecodeImage, std::move(error)); }
    static ComicPageLoadError pageIndexIsOutOfBounds(qint64 index, qint64 totalPages);
    /// Carries an image thumbnail generator error.
    static ComicPageLoadError unableToGenerateThumbnail(std::exception_ptr error) { return ComicPageLoadError(Case::unableToGenerateThumbnail, std::move(error)); }

    Case errorCase() const { return m_case; }
    /// The carried error of the cases that carry one.
    const std::exception_ptr& error() const { return m_error; }
    /// The payload of `unableToReadFromDisk`.
    const QString& path() const { return m_path; }
    /// The payload of `pageIndexIsOutOfBounds`.
    qint64 index() const { return m_index; }
    qint64 totalPages() const { return m_totalPages; }

    /// True for `cancelled` only (not for a carried cancellation).
    bool isCancelled() const { return m_case == Case::cancelled; }

    QString typeName() const override { return QStringLiteral("ComicPageLoadError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
    qint64 errorCode() const override;

    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_case); }
    /// "path" for `unableToReadFromDisk`; "index" and "total_pages" for `pageIndexIsOutOfBounds`.
    std::optional<QVariantMap> transformableUserInfo() const override;

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    explicit ComicPageLoadError(Case errorCase, std::exception_ptr error = {})
        : m_case(errorCase), m_error(std::move(error)) {}

    Case m_case;
    std::exception_ptr m_error;
    QString m_path;
    qint64 m_index = 0;
    qint64 m_totalPages = 0;
};

} // namespace ComicPageGeneration
