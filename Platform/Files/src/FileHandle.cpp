/*
 * Wraps one open descriptor for sequential reading, writing and seeking, and turns failed system
 * calls into thrown NSErrors. The three named openers go through open and differ only in their
 * flags and in whether a failure counts as reading or writing. The path is kept beside the
 * descriptor so that later errors can name the file.
 */
#include "PosixFiles.h"

#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileHandle.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

FileHandle FileHandle::open(const QUrl& url, int flags, bool forWriting)
{
    const QString path = detail::localPath(url);
    const FileAccess access = forWriting ? FileAccess::writing : FileAccess::reading;
    if (!url.isLocalFile())
        throwFileError(ENOENT, access, url.toString());
    // None of the openers passes O_CREAT, so the file must already exist.
    UniqueFd fd(::open(detail::nativePath(path).constData(), flags | O_CLOEXEC));
    if (!fd)
        throwFileError(errno, access, path);
    return FileHandle(std::move(fd), path);
}

FileHandle FileHandle::forReading(const QUrl& url) { return open(url, O_RDONLY, false); }
FileHandle FileHandle::forWriting(const QUrl& url) { return open(url, O_WRONLY, true); }
FileHandle FileHandle::forUpdating(const QUrl& url) { return open(url, O_RDWR, true); }

quint64 FileHandle::seekToEnd()
{
    const off_t offset = ::lseek(m_fd.get(), 0, SEEK_END);
    if (offset < 0)
        throwFileError(errno, FileAccess::reading, m_path);
    return quint64(offset);
}

void FileHandle::write(const QByteArray& data)
{
    if (const int error = detail::writeAll(m_fd.get(), data.constData(), data.size()))
        throwFileError(error, FileAccess::writing, m_path);
}

// Gathers short reads until count bytes or the end of the file. With 40 bytes left, read(100) gets
// 40, then 0, and returns 40 bytes; the next call returns nullopt, as does a count of zero or
// less.
std::optional<QByteArray> FileHandle::read(qsizetype count)
{
    QByteArray data(count > 0 ? count : 0, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd.get(), data.data() + done, size_t(count - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(errno, FileAccess::reading, m_path);
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done == 0)
        return std::nullopt;
    data.truncate(done);
    return data;
}

void FileHandle::close()
{
    if (m_fd.close() != 0)
        throwFileError(errno, FileAccess::writing, m_path);
}

} // namespace Platform
