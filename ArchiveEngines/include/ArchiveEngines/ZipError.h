#pragma once

#include <Platform/Error.h>

#include <cstdint>
#include <optional>

namespace FilePacking {

/// The ZIP engines' error vocabulary. It has no domain of its own: it bridges as
/// "FilePacking.ZipError" with the case's position as code and no user information.
class ZipError final : public Platform::Error {
public:
    enum class Case {
        UnableToOpenFile,                   ///< index
        UnableToReadFileInfo,               ///< index
        UnableToCreateFileContainer,        ///< path, index
        UnableToWriteFile,                  ///< path, index
        UndefinedError,                     ///< info
        RequiredDestinationPathNotDefined,
        UnableToReadZipFileAttributes,
        UnableToOpenZipFile,
        UnableToExtractDataFromADirectory,
        UnableToExtractData,                ///< index: the entry's data could not be read,
                                            ///< inflated or failed its checksum
    };

    static ZipError unableToOpenFile(std::uint64_t index) { return {Case::UnableToOpenFile, {}, index}; }
    static ZipError unableToReadFileInfo(std::uint64_t index) { return {Case::UnableToReadFileInfo, {}, index}; }
    static ZipError unableToCreateFileContainer(QString path, std::uint64_t index)
    {
        return {Case::UnableToCreateFileContainer, std::move(path), index};
    }
    static ZipError unableToWriteFile(QString path, std::uint64_t index)
    {
        return {Case::UnableToWriteFile, std::move(path), index};
    }
    static ZipError undefinedError(QString info) { return {Case::UndefinedError, std::move(info), {}}; }
    static ZipError unableToExtractData(std::uint64_t index) { return {Case::UnableToExtractData, {}, index}; }
    explicit ZipError(Case which) : m_case(which) {}

    Case which() const { return m_case; }
    /// The entry's destination path (`UnableToCreateFileContainer`, `UnableToWriteFile`) or
    /// the text of `UndefinedError`; empty otherwise.
    const QString& text() const { return m_text; }
    std::optional<std::uint64_t> index() const { return m_index; }

    QString typeName() const override { return QStringLiteral("ZipError"); }
    QString moduleName() const override { return QStringLiteral("FilePacking"); }
    qint64 errorCode() const override { return static_cast<qint64>(m_case); }

    bool operator==(const ZipError& other) const
    {
        return m_case == other.m_case && m_text == other.m_text && m_index == other.m_index;
    }

private:
    ZipError(Case which, QString text, std::optional<std::uint64_t> index)
        : m_case(which), m_text(std::move(text)), m_index(index) {}

    Case m_case;
    QString m_text;
    std::optional<std::uint64_t> m_index;
};

} // namespace FilePacking
