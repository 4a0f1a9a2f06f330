#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <QDateTime>

#include <optional>

namespace FilePacking {

/// One entry of a RAR archive.
class RarFileInfo final : public FileInfo {
public:
    RarFileInfo(QString fileName, std::uint64_t index, QString archivePath,
                std::optional<QDateTime> timestamp, std::int64_t uncompressedSize,
                std::int64_t compressedSize, bool isEncryptedWithPassword, bool isDirectory)
        : m_fileName(std::move(fileName)), m_index(index), m_archivePath(std::move(archivePath))
        , m_timestamp(std::move(timestamp)), m_uncompressedSize(uncompressedSize)
        , m_compressedSize(compressedSize), m_isEncryptedWithPassword(isEncryptedWithPassword)
        , m_isDirectory(isDirectory) {}

    QString fileName() const override { return m_fileName; }
    std::uint64_t index() const override { return m_index; }
    QString archivePath() const override { return m_archivePath; }
    /// Modification time, never before 1970-01-01; always filled by this engine.
    const std::optional<QDateTime>& timestamp() const { return m_timestamp; }
    std::int64_t uncompressedSize() const { return m_uncompressedSize; }
    /// Bytes the entry occupies in the archive. The RAR reader we use does not report
    /// packed sizes, so this is 0 ("unknown") for every entry.
    std::int64_t compressedSize() const { return m_compressedSize; }
    bool isEncryptedWithPassword() const { return m_isEncryptedWithPassword; }
    bool isDirectory() const { return m_isDirectory; }

    bool operator==(const RarFileInfo&) const = default;

private:
    QString m_fileName;
    std::uint64_t m_index;
    QString m_archivePath;
    std::optional<QDateTime> m_timestamp;
    std::int64_t m_uncompressedSize;
    std::int64_t m_compressedSize;
    bool m_isEncryptedWithPassword;
    bool m_isDirectory;
};

} // namespace FilePacking
