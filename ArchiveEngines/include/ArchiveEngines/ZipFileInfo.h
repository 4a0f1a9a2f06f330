#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <QDateTime>

#include <optional>

namespace FilePacking {

/// One entry of a ZIP archive, as either ZIP engine lists it.
class ZipFileInfo final : public FileInfo {
public:
    ZipFileInfo(QString fileName, QString archivePath, std::optional<QDateTime> timestamp,
                std::uint64_t compressedSize, std::uint64_t uncompressedSize, bool isDirectory,
                std::uint64_t index)
        : m_fileName(std::move(fileName)), m_archivePath(std::move(archivePath))
        , m_timestamp(std::move(timestamp)), m_compressedSize(compressedSize)
        , m_uncompressedSize(uncompressedSize), m_isDirectory(isDirectory), m_index(index) {}

    QString fileName() const override { return m_fileName; }
    QString archivePath() const override { return m_archivePath; }
    /// Modification time; the minizip engine always fills it, the other engine never does.
    const std::optional<QDateTime>& timestamp() const { return m_timestamp; }
    std::uint64_t compressedSize() const { return m_compressedSize; }
    std::uint64_t uncompressedSize() const { return m_uncompressedSize; }
    bool isDirectory() const { return m_isDirectory; }
    std::uint64_t index() const override { return m_index; }

    bool operator==(const ZipFileInfo&) const = default;

private:
    QString m_fileName;
    QString m_archivePath;
    std::optional<QDateTime> m_timestamp;
    std::uint64_t m_compressedSize;
    std::uint64_t m_uncompressedSize;
    bool m_isDirectory;
    std::uint64_t m_index;
};

} // namespace FilePacking
