#pragma once

#include <ComicPageExtraction/ArchiveExtractorError.h>

#include <Utilities/EnumerableError.h>

#include <QString>

#include <exception>
#include <variant>

namespace ComicPageExtraction {

/// The module's vocabulary for a compressed file that cannot be opened, offered to callers
/// (nothing here throws it).
///
/// | case              | payload                    | code | description                                |
/// | unsupportedFormat | fileName, extension        | 0    | "<extension> is not a supported format"    |
/// | zipError          | a `ZIPFileExtractorError`  | 1    | none                                       |
/// | rarError          | a `RARFileExtractorError`  | 2    | none                                       |
/// | unableToOpenFile  | fileName, error            | 6    | "Unable to open file <fileName>"           |
/// | unexpected        | none                       | 5    | "Unexpected error"                         |
///
/// User information: "CompressedFileName" (unsupportedFormat, unableToOpenFile) and
/// "CompressedFileExtension" (unsupportedFormat).
class CompressedFileError final : public Utilities::EnumerableError {
public:
    enum class Case { unsupportedFormat, zipError, rarError, unableToOpenFile, unexpected };

    static CompressedFileError unsupportedFormat(QString fileName, QString extension);
    static CompressedFileError zipError(ZIPFileExtractorError error);
    static CompressedFileError rarError(RARFileExtractorError error);
    static CompressedFileError unableToOpenFile(QString fileName, std::exception_ptr error);
    static CompressedFileError unexpected();

    Case errorCase() const { return m_case; }
    const QString& fileName() const { return m_fileName; }
    const QString& extension() const { return m_extension; }

    QString typeName() const override { return QStringLiteral("CompressedFileError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageExtraction"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }
    QString caseLabel() const override;
    qint64 transformableErrorCode() const override;
    std::optional<QVariantMap> transformableUserInfo() const override;
    std::optional<QString> transformableLocalizedDescription() const override;

protected:
    QList<std::exception_ptr> payloadErrors() const override;

private:
    explicit CompressedFileError(Case which) : m_case(which) {}

    Case m_case;
    QString m_fileName;
    QString m_extension;
    std::exception_ptr m_error;
};

} // namespace ComicPageExtraction
