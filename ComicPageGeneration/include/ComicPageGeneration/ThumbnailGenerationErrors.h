/*
 * Defines the two value-like error types thrown while a thumbnail is made and stored: one for the
 * whole job, one for the image scaling step. Each object pairs a case with what that case carries,
 * a nested exception or a file path, and is built only through the static factories, which keep
 * the two matched. The base class sees it through the overrides for names, labels, codes and
 * payload. An error of the second type can travel inside one of the first.
 */
#pragma once

#include <Utilities/EnumerableError.h>

#include <QString>

#include <exception>

namespace ComicPageGeneration {

/// Failures of generating and storing a comic's thumbnail. The error model's code is the
/// case's number; `errorCode()` is the platform's standard bridging (the cases that carry
/// values first, in declaration order, then the others). Immutable; any thread.
class ComicThumbnailGenerationError final : public Utilities::EnumerableError {
public:
    // The numbers are written out because transformableErrorCode() casts them straight to the
    // reported code: unableToWriteThumbnailToDisk reports 3. Renumbering a case changes what
    // receivers of that code see.
    enum class Case {
        comicCoverImageNotFound = 0,
        invalidImageData = 1,
        invalidComicFile = 2,
        unableToWriteThumbnailToDisk = 3,
        unexpectedError = 4,
        unableToDecodeImage = 5,
        unableToGenerateThumbnail = 6,
    };

    static ComicThumbnailGenerationError comicCoverImageNotFound() { return ComicThumbnailGenerationError(Case::comicCoverImageNotFound); }
    static ComicThumbnailGenerationError invalidImageData() { return ComicThumbnailGenerationError(Case::invalidImageData); }
    static ComicThumbnailGenerationError invalidComicFile() { return ComicThumbnailGenerationError(Case::invalidComicFile); }
    // Not inline like its neighbours: the constructor has no path parameter, so m_path must be
    // filled in after construction.
    static ComicThumbnailGenerationError unableToWriteThumbnailToDisk(QString path);
    static ComicThumbnailGenerationError unexpectedError() { return ComicThumbnailGenerationError(Case::unexpectedError); }
    /// Carries a `UIImageDecodingError`.
    static ComicThumbnailGenerationError unableToDecodeImage(std::exception_ptr error) { return ComicThumbnailGenerationError(Case::unableToDecodeImage, std::move(error)); }
    /// Carries an `ImageThumbnailGeneratorError`.
    static ComicThumbnailGenerationError unableToGenerateThumbnail(std::exception_ptr error) { return ComicThumbnailGenerationError(Case::unableToGenerateThumbnail, std::move(error)); }

    // Tells which payload to read: path() belongs to unableToWriteThumbnailToDisk, error() to
    // unableToDecodeImage and unableToGenerateThumbnail.
    Case errorCase() const { return m_case; }
    // Null for the cases built without an error. Test it before std::rethrow_exception, which
    // requires a non-null pointer.
    const std::exception_ptr& error() const { return m_error; }
    const QString& path() const { return m_path; }

    QString typeName() const override { return QStringLiteral("ComicThumbnailGenerationError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
    qint64 errorCode() const override;
    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_case); }
    /// "path" for `unableToWriteThumbnailToDisk`.
    std::optional<QVariantMap> transformableUserInfo() const override;

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    explicit ComicThumbnailGenerationError(Case errorCase, std::exception_ptr error = {})
        : m_case(errorCase), m_error(std::move(error)) {}
    Case m_case;
    // Shares ownership of the nested exception, so copies of this error refer to the same
    // exception object.
    std::exception_ptr m_error;
    QString m_path;
};

/// Failures of `ImageThumbnailGenerator`. Codes as for `ComicThumbnailGenerationError`.
/// Only `unableToReadImageData` reports its carried error as the underlying one.
class ImageThumbnailGeneratorError final : public Utilities::EnumerableError {
public:
    // Numbered independently of the other class: unableToDecodeImage is 0 here and 5 there, so a
    // code identifies a failure only together with typeName().
    enum class Case {
        unableToDecodeImage = 0,
        unableToGenerateImageFromContext = 1,
        unexpected = 2,
        unableToGetImageFromData = 3,
        unableToReadImageData = 4,
    };

    /// Carries a `UIImageDecodingError`.
    static ImageThumbnailGeneratorError unableToDecodeImage(std::exception_ptr error) { return ImageThumbnailGeneratorError(Case::unableToDecodeImage, std::move(error)); }
    static ImageThumbnailGeneratorError unableToGenerateImageFromContext() { return ImageThumbnailGeneratorError(Case::unableToGenerateImageFromContext); }
    static ImageThumbnailGeneratorError unexpected(std::exception_ptr error) { return ImageThumbnailGeneratorError(Case::unexpected, std::move(error)); }
    static ImageThumbnailGeneratorError unableToGetImageFromData() { return ImageThumbnailGeneratorError(Case::unableToGetImageFromData); }
    // The one case that carries both a path and an error.
    static ImageThumbnailGeneratorError unableToReadImageData(QString path, std::exception_ptr error);

    Case errorCase() const { return m_case; }
    const std::exception_ptr& error() const { return m_error; }
    const QString& path() const { return m_path; }

    QString typeName() const override { return QStringLiteral("ImageThumbnailGeneratorError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
    qint64 errorCode() const override;
    QString caseLabel() const override;
    qint64 transformableErrorCode() const override { return qint64(m_case); }
    /// "path" for `unableToReadImageData`.
    std::optional<QVariantMap> transformableUserInfo() const override;

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    // Private, so that a case cannot be paired with a payload it does not define; the default
    // leaves the error null.
    explicit ImageThumbnailGeneratorError(Case errorCase, std::exception_ptr error = {})
        : m_case(errorCase), m_error(std::move(error)) {}
    Case m_case;
    std::exception_ptr m_error;
    QString m_path;
};

} // namespace ComicPageGeneration
