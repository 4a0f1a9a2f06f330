#pragma once

#include <ArchiveEngines/FileInfo.h>

#include <QDateTime>

namespace FilePacking {

/// One item of a 7z archive.
class LZMAFileInfo final : public FileInfo {
public:
    LZMAFileInfo(QString fileName, QString archivePath, QDateTime timestamp,
                 std::uint64_t compressedSize, std::uint64_t uncompressedSize, bool isDirectory,
                 std::uint64_t index)
        : m_fileName(std::move(fileName)), m_archivePath(std::move(archivePath))
        , m_timestamp(std::move(timestamp)), m_compressedSize(compressedSize)
        , m_uncompressedSize(uncompressedSize), m_isDirectory(isDirectory), m_index(index) {}

    QString fileName() const override { return m_fileName; }
    QString archivePath() const override { return m_archivePath; }
    /// The item's creation date when the archive stores one, else its modification date.
    const QDateTime& timestamp() const { return m_timestamp; }
    /// The 7z reader we use does not report packed sizes (items of a solid block share
    /// theirs), so this is 0 ("unknown").
    std::uint64_t compressedSize() const { return m_compressedSize; }
    std::uint64_t uncompressedSize() const { return m_uncompressedSize; }
    bool isDirectory() const { return m_isDirectory; }
    std::uint64_t index() const override { return m_index; }

    bool operator==(const LZMAFileInfo&) const = default;

private:
    QString m_fileName;
    QString m_archivePath;
    QDateTime m_timestamp;
    std::uint64_t m_compressedSize;
    std::uint64_t m_uncompressedSize;
    bool m_isDirectory;
    std::uint64_t m_index;
};

} // namespace FilePacking
