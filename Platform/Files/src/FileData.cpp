#include "PosixFiles.h"

#include <Platform/Files/FileData.h>
#include <Platform/Files/FileErrors.h>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace Platform {

using namespace detail;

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
