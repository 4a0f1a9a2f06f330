#pragma once

#include <ArchiveEngines/UnpackError.h>
#include <Utilities/EnumerableError.h>

#include <QString>

#include <optional>

namespace ComicPageExtraction {

/// The shape shared by `LZMAFileExtractorError` and `ZIPFileExtractorError`; they differ
/// only in their names and in the text of the invalid-file case (`Names`).
///
/// | case                    | payload       | code | description                           |
/// | unableToExtractFileInfo | `UnpackError` | 1    | "Unable to extract table of contents" |
/// | extractError            | `UnpackError` | 2    | none                                  |
/// | invalidFileInfo         | none          | 0    | "Invalid table of contents"           |
/// | invalid<Family>File     | none          | 3    | "File is not a valid <Family> file"   |
/// | unexpected              | none          | 4    | "Unexpected error"                    |
///
/// The cause of the payload cases is the `UnpackError`, wrapped by the error model.
template <class Names>
class ArchiveExtractorError final : public Utilities::EnumerableError {
public:
    enum class Case { unableToExtractFileInfo, extractError, invalidFileInfo, invalidFile, unexpected };

    static ArchiveExtractorError unableToExtractFileInfo(FilePacking::UnpackError error)
    {
        return ArchiveExtractorError(Case::unableToExtractFileInfo, std::move(error));
    }
    static ArchiveExtractorError extractError(FilePacking::UnpackError error)
    {
        return ArchiveExtractorError(Case::extractError, std::move(error));
    }
    static ArchiveExtractorError invalidFileInfo() { return ArchiveExtractorError(Case::invalidFileInfo); }
    static ArchiveExtractorError invalidFile() { return ArchiveExtractorError(Case::invalidFile); }
    static ArchiveExtractorError unexpected() { return ArchiveExtractorError(Case::unexpected); }

    Case errorCase() const { return m_case; }
    /// The payload of the two payload cases.
    const std::optional<FilePacking::UnpackError>& unpackError() const { return m_unpackError; }

    QString typeName() const override { return Names::typeName(); }
    QString moduleName() const override { return QStringLiteral("ComicPageExtraction"); }
    /// The platform's own bridging numbers the cases in declaration order.
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }

    QString caseLabel() const override
    {
        switch (m_case) {
        case Case::unableToExtractFileInfo: return QStringLiteral("unableToExtractFileInfo");
        case Case::extractError: return QStringLiteral("extractError");
        case Case::invalidFileInfo: return QStringLiteral("invalidFileInfo");
        case Case::invalidFile: return Names::invalidFileCase();
        case Case::unexpected: break;
        }
        return QStringLiteral("unexpected");
    }
    qint64 transformableErrorCode() const override
    {
        switch (m_case) {
        case Case::unableToExtractFileInfo: return 1;
        case Case::extractError: return 2;
        case Case::invalidFileInfo: return 0;
        case Case::invalidFile: return 3;
        case Case::unexpected: break;
        }
        return 4;
    }
    std::optional<QString> transformableLocalizedDescription() const override
    {
        switch (m_case) {
        case Case::unableToExtractFileInfo: return QStringLiteral("Unable to extract table of contents");
        case Case::extractError: return std::nullopt;
        case Case::invalidFileInfo: return QStringLiteral("Invalid table of contents");
        case Case::invalidFile: return Names::invalidFileDescription();
        case Case::unexpected: break;
        }
        return QStringLiteral("Unexpected error");
    }

    bool operator==(const ArchiveExtractorError& other) const { return m_case == other.m_case; }

protected:
    QList<std::exception_ptr> payloadErrors() const override
    {
        if (!m_unpackError)
            return {};
        return {std::make_exception_ptr(*m_unpackError)};
    }

private:
    explicit ArchiveExtractorError(Case which, std::optional<FilePacking::UnpackError> error = std::nullopt)
        : m_case(which), m_unpackError(std::move(error)) {}

    Case m_case;
    std::optional<FilePacking::UnpackError> m_unpackError;
};

struct LZMAFileExtractorErrorNames {
    static QString typeName() { return QStringLiteral("LZMAFileExtractorError"); }
    static QString invalidFileCase() { return QStringLiteral("invalidLZMAFile"); }
    static QString invalidFileDescription() { return QStringLiteral("File is not a valid LZMA file"); }
};

struct ZIPFileExtractorErrorNames {
    static QString typeName() { return QStringLiteral("ZIPFileExtractorError"); }
    static QString invalidFileCase() { return QStringLiteral("invalidZIPFile"); }
    static QString invalidFileDescription() { return QStringLiteral("File is not a valid ZIP file"); }
};

/// The 7z extractor's error; `invalidFile()` is `invalidLZMAFile`.
using LZMAFileExtractorError = ArchiveExtractorError<LZMAFileExtractorErrorNames>;
/// The ZIP extractor's error; `invalidFile()` is `invalidZIPFile`.
using ZIPFileExtractorError = ArchiveExtractorError<ZIPFileExtractorErrorNames>;

/// The RAR extractor's error, without payloads: invalidFileInfo (0), invalidRARFile (1).
class RARFileExtractorError final : public Utilities::EnumerableError {
public:
    enum class Case { invalidFileInfo, invalidRARFile };

    explicit RARFileExtractorError(Case which) : m_case(which) {}
    Case errorCase() const { return m_case; }

    QString typeName() const override { return QStringLiteral("RARFileExtractorError"); }
    QString moduleName() const override { return QStringLiteral("ComicPageExtraction"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }
    QString caseLabel() const override
    {
        return m_case == Case::invalidFileInfo ? QStringLiteral("invalidFileInfo") : QStringLiteral("invalidRARFile");
    }
    qint64 transformableErrorCode() const override { return static_cast<qint64>(m_case); }

    bool operator==(const RARFileExtractorError&) const = default;

private:
    Case m_case;
};

} // namespace ComicPageExtraction
