/*
 * Supplies the path helpers and the descriptor-based tree operations that the other file code
 * builds on. Removing and copying recurse with the parent's open descriptor plus a single name, so
 * renaming a folder higher up does not redirect them, and links are handled as links, never
 * entered. The display paths passed along serve only error messages. Helpers report in three ways:
 * the tree functions and openFolder throw, openDirectoryAt returns an empty handle with errno set,
 * and writeAll and readEntry return the error number.
 */
#include "PosixFiles.h"

#include <Platform/Files/FileErrors.h>

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

namespace Platform::detail {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Strips trailing slashes but keeps the root: "/a/b//" becomes "/a/b" and "/" stays. lastComponent
// depends on this, since a trailing slash would give it an empty name.
QString localPath(const QUrl& url)
{
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".".
QString parentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

DirHandle openDirectoryAt(int parentFd, const char* name)
{
    // O_NOFOLLOW makes the open fail if the name is a link, even one put there after the caller
    // checked the type.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return DirHandle();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // close may overwrite errno, and callers read it to learn why the handle is empty.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return DirHandle(dir);
}

DirectoryEntry readEntry(DIR* dir)
{
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end.
        // Clearing it first lets the two be told apart: an empty name with error 0 means the end.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            return {{}, errno};
        // Copied at once, because the next readdir may reuse the entry's storage.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            return {name, 0};
    }
}

// Works from the leaves upwards, because a folder can be unlinked only when empty. A failure part
// way throws and leaves what was already removed gone. Each level of depth keeps one directory
// stream open.
void removeTreeAt(int parentFd, const QByteArray& name, const QString& displayPath)
{
    struct stat info {};
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        throwFileError(errno, FileAccess::writing, displayPath);
    if (S_ISDIR(info.st_mode)) {
        DirHandle dir = openDirectoryAt(parentFd, name.constData());
        if (!dir)
            throwFileError(errno, FileAccess::writing, displayPath);
        const int fd = ::dirfd(dir.get());
        for (;;) {
            const DirectoryEntry entry = readEntry(dir.get());
            if (entry.error)
                throwFileError(entry.error, FileAccess::writing, displayPath);
            if (entry.name.isEmpty())
                break;
            removeTreeAt(fd, entry.name, displayPath + u'/' + QFile::decodeName(entry.name));
        }
        if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
            throwFileError(errno, FileAccess::writing, displayPath);
        return;
    }
    if (::unlinkat(parentFd, name.constData(), 0) != 0)
        throwFileError(errno, FileAccess::writing, displayPath);
}

namespace {

void copyFileContent(int from, int to, const QString& sourceDisplay, const QString& destinationDisplay)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwFileError(errno, FileAccess::reading, sourceDisplay);
        }
        if (got == 0)
            return;
        // writeAll hands back the error as its result, so errno is not consulted here. A file of
        // 150000 bytes typically passes through as 65536, 65536 and 18928.
        if (const int error = writeAll(to, buffer, got))
            throwFileError(error, FileAccess::writing, destinationDisplay);
    }
}

// Must run after the content is written or the folder filled, since both would set a new
// modification time.
void copyTimes(int destinationParentFd, const QByteArray& destinationName, const struct stat& info)
{
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // Times are a courtesy of the copy; a volume that refuses them still holds the content.
    (void)::utimensat(destinationParentFd, destinationName.constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

void copyTreeAt(int sourceParentFd, const QByteArray& sourceName, int destinationParentFd,
                const QByteArray& destinationName, const QString& sourceDisplay, const QString& destinationDisplay)
{
    struct stat info {};
    if (::fstatat(sourceParentFd, sourceName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        throwFileError(errno, FileAccess::reading, sourceDisplay);

    if (S_ISLNK(info.st_mode)) {
        // Some file systems report size 0 for a link, hence the fallback: 255 + 1 gives 256 bytes,
        // while a reported size of 5 gives 6.
        QByteArray target(int(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlinkat(sourceParentFd, sourceName.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            throwFileError(errno, FileAccess::reading, sourceDisplay);
        // readlinkat writes no terminating zero; truncating to the returned length restores one
        // for symlinkat.
        target.truncate(int(length));
        if (::symlinkat(target.constData(), destinationParentFd, destinationName.constData()) != 0)
            throwFileError(errno, FileAccess::writing, destinationDisplay);
        return;
    }

    if (S_ISDIR(info.st_mode)) {
        DirHandle dir = openDirectoryAt(sourceParentFd, sourceName.constData());
        if (!dir)
            throwFileError(errno, FileAccess::reading, sourceDisplay);
        // The folder starts as 0700 so that it can be filled even when the source is read-only,
        // such as 0555. The source's mode is set only after the last child is in.
        if (::mkdirat(destinationParentFd, destinationName.constData(), 0700) != 0)
            throwFileError(errno, FileAccess::writing, destinationDisplay);
        UniqueFd destination(::openat(destinationParentFd, destinationName.constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!destination)
            throwFileError(errno, FileAccess::writing, destinationDisplay);
        for (;;) {
            const DirectoryEntry entry = readEntry(dir.get());
            if (entry.error)
                throwFileError(entry.error, FileAccess::reading, sourceDisplay);
            if (entry.name.isEmpty())
                break;
            const QString child = QFile::decodeName(entry.name);
            copyTreeAt(::dirfd(dir.get()), entry.name, destination.get(), entry.name,
                       sourceDisplay + u'/' + child, destinationDisplay + u'/' + child);
        }
        if (::fchmod(destination.get(), info.st_mode & 07777) != 0)
            throwFileError(errno, FileAccess::writing, destinationDisplay);
        copyTimes(destinationParentFd, destinationName, info);
        return;
    }

    // Devices, sockets and FIFOs end the copy here, before an open that could block on a FIFO.
    // ENOTSUP has no case in readingCode, so the caller sees NSFileReadUnknownError.
    if (!S_ISREG(info.st_mode))
        throwFileError(ENOTSUP, FileAccess::reading, sourceDisplay);
    UniqueFd from(::openat(sourceParentFd, sourceName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!from)
        throwFileError(errno, FileAccess::reading, sourceDisplay);
    // O_EXCL refuses an existing name instead of overwriting it. The mode does not limit this
    // descriptor, so a 0444 source can still be written.
    UniqueFd to(::openat(destinationParentFd, destinationName.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777));
    if (!to)
        throwFileError(errno, FileAccess::writing, destinationDisplay);
    copyFileContent(from.get(), to.get(), sourceDisplay, destinationDisplay);
    // Closed by hand because some file systems report a failed write only now.
    if (to.close() != 0)
        throwFileError(errno, FileAccess::writing, destinationDisplay);
    copyTimes(destinationParentFd, destinationName, info);
}

// The result stays a legal file name: at most 1 + 120 + 8 bytes plus 13 base-36 digits for 64
// bits, 142 in all, below the usual limit of 255. The leading dot keeps it out of listings that
// skip hidden files.
QByteArray temporarySiblingName(const QByteArray& name)
{
    const quint64 nonce = QRandomGenerator::system()->generate64();
    return "." + name.left(120) + ".kaviro-" + QByteArray::number(nonce, 36);
}

int writeAll(int fd, const char* data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size_t(size - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may accept only part of the data; the loop continues from where it stopped.
        done += put;
    }
    return 0;
}

// Unlike openDirectoryAt, this follows a link at the end of the path. The caller owns the
// descriptor; forWriting changes only the reported error, not how the folder is opened.
UniqueFd openFolder(const QString& path, bool forWriting)
{
    UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        throwFileError(errno, forWriting ? FileAccess::writing : FileAccess::reading, path);
    return fd;
}

} // namespace Platform::detail
