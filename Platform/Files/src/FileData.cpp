#include "PosixFiles.h"

#include <Platform/Files/FileData.h>
#include <Platform/Files/FileErrors.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

using namespace detail;

namespace {

[[noreturn]] void throwTooLarge(qint64 maximumBytes, const QString& path)
{
    throwCocoaError(NSFileReadTooLargeError, path,
                    QStringLiteral("The file \u201c%1\u201d couldn\u2019t be read because it is larger than %2 bytes.")
                        .arg(path, QString::number(maximumBytes)));
}

// What a file that is not regular is, in the words of its refusal.
QString kindOfItem(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

// A call on a file from outside that failed, described as its other refusals are: the file
// and the system's reason, so that the one line a caller prints tells what to fix.
[[noreturn]] void throwReadFailure(int posixError, const QString& path)
{
    const NSError error = fileError(posixError, FileAccess::reading, path);
    QVariantMap info = error.userInfo();
    info.insert(NSLocalizedDescriptionKey, QStringLiteral("The file \u201c%1\u201d couldn\u2019t be read: %2.")
                                               .arg(path, error.underlyingError()->localizedDescription()));
    throw NSErrorException(NSError(error.domain(), error.code(), info));
}

void requireRegularFileOfAtMost(const struct stat& info, qint64 maximumBytes, const QString& path)
{
    if (!S_ISREG(info.st_mode)) {
        throwCocoaError(NSFileReadUnknownError, path,
                        QStringLiteral("The file \u201c%1\u201d couldn\u2019t be read because it is %2, not a regular file.")
                            .arg(path, kindOfItem(info.st_mode)));
    }
    if (qint64(info.st_size) > maximumBytes)
        throwTooLarge(maximumBytes, path);
}

} // namespace

QByteArray readFile(const QString& path)
{
    UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        throwFileError(errno, FileAccess::reading, path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throwFileError(errno, FileAccess::reading, path);
    if (S_ISDIR(info.st_mode))
        throwFileError(EISDIR, FileAccess::reading, path);
    QByteArray data;
    data.reserve(qsizetype(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(errno, FileAccess::reading, path);
        }
        if (got == 0)
            return data;
        data.append(buffer, got);
    }
}

namespace {

// Opens for reading the very file a path handle names. Through the handle's entry in /proc the
// file is opened again, not its name resolved again: what was checked is what is read. Where
// /proc is not mounted, the name is opened (without blocking) and must still be the same file.
UniqueFd openHandleForReading(int handle, const QByteArray& native, const struct stat& checked, const QString& path)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const QByteArray entry = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(handle);
    UniqueFd fd(::open(entry.constData(), flags));
    int error = errno;
    if (!fd && error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        fd = UniqueFd(::open(native.constData(), flags));
        error = errno;
    }
    if (!fd)
        throwReadFailure(error, path);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0)
        throwReadFailure(errno, path);
    if (opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)
        throwReadFailure(ENOENT, path); // replaced meanwhile: the file looked at is gone
    return fd;
}

} // namespace

QByteArray readRegularFile(const QString& path, qint64 maximumBytes)
{
    const QByteArray native = nativePath(path);
    // The name is resolved once, to a handle that opens nothing: a FIFO's writer is not
    // waited for and a device is not acted on. Its kind and size are looked at on that
    // handle, and that same file is then opened for reading, so a name swapped in between
    // changes nothing. The read never blocks either: a file that would make it wait (some
    // files of /proc) is an error, not a wait.
    UniqueFd handle(::open(native.constData(), O_PATH | O_CLOEXEC));
    if (!handle)
        throwReadFailure(errno, path);
    struct stat info {};
    if (::fstat(handle.get(), &info) != 0)
        throwReadFailure(errno, path);
    requireRegularFileOfAtMost(info, maximumBytes, path);
    const UniqueFd fd = openHandleForReading(handle.get(), native, info, path);
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == data.size()) {
            if (size > maximumBytes)
                throwTooLarge(maximumBytes, path);
            // Grown since it was looked at: read on, up to one byte past the bound.
            data.resize(qsizetype(std::min<qint64>(maximumBytes + 1, qint64(size) * 2 + 1)));
        }
        const ssize_t got = ::read(fd.get(), data.data() + size, size_t(data.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwReadFailure(errno, path);
        }
        if (got == 0)
            break;
        size += got;
    }
    if (size > maximumBytes)
        throwTooLarge(maximumBytes, path);
    data.truncate(size);
    return data;
}

void writeFileAtomically(const QString& path, const QByteArray& data, NSDataWritingOptions options)
{
    const QByteArray name = nativePath(lastComponent(path));
    if (name.isEmpty())
        throwFileError(EISDIR, FileAccess::writing, path);
    UniqueFd folder(::open(nativePath(parentPath(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        throwFileError(errno, FileAccess::writing, path);

    struct stat existing {};
    const bool exists = ::fstatat(folder.get(), name.constData(), &existing, 0) == 0;
    const QByteArray temporary = temporarySiblingName(name);
    UniqueFd fd(::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        throwFileError(errno, FileAccess::writing, path);
    int error = writeAll(fd.get(), data.constData(), data.size());
    if (!error && exists && !S_ISDIR(existing.st_mode) && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        error = errno;
    if (!error && ::fsync(fd.get()) != 0)
        error = errno;
    if (fd.close() != 0 && !error)
        error = errno;
    if (!error) {
        const unsigned flags = options.contains(NSDataWritingOptions::withoutOverwriting) ? RENAME_NOREPLACE : 0;
        if (::renameat2(folder.get(), temporary.constData(), folder.get(), name.constData(), flags) != 0)
            error = errno;
    }
    if (error) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        throwFileError(error, FileAccess::writing, path);
    }
}

} // namespace Platform
