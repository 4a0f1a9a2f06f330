/*
 * Feeds an archive file to libarchive through read, skip and seek callbacks over a single
 * descriptor. The callbacks share a position, a buffer and the size of the next read: skip and
 * seek only move the position and make the next read small, and read fetches at that position and
 * returns to full blocks. The constructor settles that the file is regular and records its size,
 * which skip and end-relative seeks rely on.
 */
#include "LibArchive/ArchiveFileSource.h"

#include "LibArchive/ArchiveReader.h"
#include "LibArchive/LibArchiveFunctions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilePacking::detail {

ArchiveFileSource::ArchiveFileSource(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: opening a FIFO would wait for a writer. Only a regular file is read (a
    // device such as /dev/zero never ends).
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Saved at once, because the close calls below may change errno before the message is built.
    int number = errno;
    struct stat status {};
    if (m_fd >= 0 && ::fstat(m_fd, &status) != 0) {
        number = errno;
        ::close(m_fd);
        m_fd = -1;
    } else if (m_fd >= 0 && !S_ISREG(status.st_mode)) {
        number = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        throw ArchiveFailure(ArchiveFailure::Kind::CannotOpen,
                             QStringLiteral("Failed to open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(number))),
                             number);
    }
    m_size = status.st_size;
    m_buffer.resize(blockSize);
}

ArchiveFileSource::~ArchiveFileSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// libarchive keeps the address of this object as callback data, so the object must stay where it
// is and outlive the handle's use of it.
int ArchiveFileSource::open(archive* handle) {
    const LibArchiveFunctions& library = libArchive();
    library.read_set_read_callback(handle, &ArchiveFileSource::read);
    library.read_set_skip_callback(handle, &ArchiveFileSource::skip);
    library.read_set_seek_callback(handle, &ArchiveFileSource::seek);
    library.read_set_callback_data(handle, this);
    return library.read_open1(handle);
}

// A count of 0 at the end of the file tells libarchive that the data is over. The block handed out
// is the shared buffer, so its contents last until the next read.
std::int64_t ArchiveFileSource::read(archive* handle, void* data, const void** block) {
    auto* source = static_cast<ArchiveFileSource*>(data);
    ssize_t count = 0;
    do {
        count = ::pread(source->m_fd, source->m_buffer.data(), source->m_nextRead, source->m_position);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        libArchive().set_error(handle, errno, "Cannot read the archive: %s", std::strerror(errno));
        return ARCHIVE_FATAL;
    }
    source->m_position += count;
    source->m_bytesRead += count;
    source->m_nextRead = blockSize;
    *block = source->m_buffer.data();
    return count;
}

std::int64_t ArchiveFileSource::skip(archive*, void* data, std::int64_t request) {
    auto* source = static_cast<ArchiveFileSource*>(data);
    // Skips stop at the end of the file: with size 100 and position 90, a request for 50 skips 10.
    // A negative request, or a position already past the end, skips 0.
    const std::int64_t skipped = std::clamp<std::int64_t>(request, 0, std::max<std::int64_t>(0, source->m_size - source->m_position));
    source->m_position += skipped;
    source->m_nextRead = firstReadAfterJump;
    return skipped;
}

std::int64_t ArchiveFileSource::seek(archive* handle, void* data, std::int64_t offset, int whence) {
    auto* source = static_cast<ArchiveFileSource*>(data);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = source->m_position;
    } else if (whence == SEEK_END) {
        base = source->m_size;
    }
    // The base is never negative, so only a positive offset can overflow; that test comes first,
    // before the sum is formed. A position past the end is accepted, and a read there returns 0.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) {
        libArchive().set_error(handle, EINVAL, "Seek outside the archive");
        return ARCHIVE_FATAL;
    }
    source->m_position = base + offset;
    source->m_nextRead = firstReadAfterJump;
    return source->m_position;
}

} // namespace FilePacking::detail
