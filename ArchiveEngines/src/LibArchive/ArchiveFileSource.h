#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct archive;

namespace FilePacking::detail {

/// The archive file as libarchive reads it, through positioned reads into one buffer.
///
/// The first read after a jump is small and the reads that follow grow to full blocks: the
/// ZIP reader jumps to every entry's local header when it lists the entries, and a full block
/// there reads mostly data that the listing skips (a 300-page book listed a few times read
/// 160 MB through libarchive's own file reader for 2 MB of headers).
class ArchiveFileSource {
public:
    /// Opens `path` for reading. Throws `ArchiveFailure(CannotOpen)` with the system's error
    /// when it cannot be opened or is not a regular file (EISDIR for a folder, EINVAL for a
    /// FIFO or a device).
    explicit ArchiveFileSource(const QString& path);
    ~ArchiveFileSource();
    ArchiveFileSource(const ArchiveFileSource&) = delete;
    ArchiveFileSource& operator=(const ArchiveFileSource&) = delete;

    /// Gives the source to `handle` as its read, skip and seek callbacks and opens it.
    /// libarchive's status.
    int open(archive* handle);

    /// Bytes read from the file so far.
    std::int64_t bytesRead() const { return m_bytesRead; }

    static constexpr std::size_t firstReadAfterJump = 4096;
    static constexpr std::size_t blockSize = 65536;

private:
    static std::int64_t read(archive* handle, void* data, const void** block);
    static std::int64_t skip(archive* handle, void* data, std::int64_t request);
    static std::int64_t seek(archive* handle, void* data, std::int64_t offset, int whence);

    int m_fd = -1;
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::int64_t m_bytesRead = 0;
    std::size_t m_nextRead = firstReadAfterJump;
    std::vector<char> m_buffer;
};

} // namespace FilePacking::detail
