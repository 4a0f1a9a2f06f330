/*
 * Answers questions about files, folders and volumes and makes small changes to them through
 * direct POSIX calls. Paths are encoded with nativePath just before each call, and a failed call
 * is normally thrown through throwFileError; fileExists and createFile answer with a bool instead.
 * Folder listings come in two forms: contentsOfDirectory reads one level itself, while enumerator
 * and subpathsOfDirectory rely on PosixDirectoryEnumerator to descend. Nothing is remembered
 * between calls, so every answer describes the file system only at the moment of asking.
 */
#include "PosixDirectoryEnumerator.h"
#include "PosixFiles.h"

#include <Platform/Files/FileData.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileManager.h>

#include <QDateTime>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace Platform {

using namespace detail;

std::shared_ptr<FileManager> FileManager::defaultManager()
{
    // A function-local static is built on the first call, and the language guarantees that threads
    // arriving together still get one instance.
    static const std::shared_ptr<FileManager> manager = std::make_shared<FileManager>();
    return manager;
}

bool FileManager::fileExists(const QString& path) const
{
    struct stat info {};
    // lstat looks at the item itself, so a symbolic link exists even when its target does not.
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &info) == 0;
}

bool FileManager::fileExists(const QString& path, bool* isDirectory) const
{
    const bool exists = fileExists(path);
    // Unlike the existence test, stat follows links: a link to a folder reports true for
    // isDirectory, and a dangling link exists but reports false.
    if (isDirectory) {
        struct stat info {};
        *isDirectory = exists && ::stat(nativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return exists;
}

bool FileManager::createFile(const QString& path, const std::optional<QByteArray>& contents,
                             const QVariantMap& attributes)
{
    try {
        writeFileAtomically(path, contents.value_or(QByteArray()));
        // Only the permissions entry is handed on to setAttributes; other keys in the map have no
        // effect here.
        if (attributes.contains(NSFilePosixPermissions))
            setAttributes({{NSFilePosixPermissions, attributes.value(NSFilePosixPermissions)}}, path);
        return true;
    } catch (const NSErrorException&) {
        return false; // The platform reports a file it could not create by its answer alone.
    }
}

void FileManager::setAttributes(const QVariantMap& attributes, const QString& path)
{
    const QByteArray native = nativePath(path);
    // The mask keeps the permission, set-id and sticky bits and drops file type bits, so 0100644
    // becomes 0644. Permissions go first: if the date then fails, the new mode is already in
    // place.
    if (attributes.contains(NSFilePosixPermissions)
        && ::chmod(native.constData(), mode_t(attributes.value(NSFilePosixPermissions).toUInt() & 07777)) != 0)
        throwFileError(errno, FileAccess::writing, path);
    if (attributes.contains(NSFileModificationDate)) {
        const qint64 ms = attributes.value(NSFileModificationDate).toDateTime().toMSecsSinceEpoch();
        // UTIME_OMIT leaves the access time as it is. The milliseconds are split into seconds and
        // nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long((ms % 1000) * 1000000)}};
        if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0)
            throwFileError(errno, FileAccess::writing, path);
    }
}

void FileManager::createSymbolicLink(const QString& path, const QString& destination)
{
    // symlink takes the link's text first and the new link's place second. The destination is
    // stored as given and need not exist.
    if (::symlink(nativePath(destination).constData(), nativePath(path).constData()) != 0)
        throwFileError(errno, FileAccess::writing, path);
}

std::unique_ptr<DirectoryEnumerator> FileManager::enumerator(const QUrl& url, const QStringList&,
                                                             NSDirectoryEnumerationOptions options,
                                                             DirectoryErrorHandler errorHandler)
{
    // Null means the URL is not a local file. A local folder that cannot be opened still gets an
    // enumerator, one that yields nothing and carries the error in failure().
    if (!url.isLocalFile())
        return nullptr;
    return std::make_unique<PosixDirectoryEnumerator>(localPath(url), options, std::move(errorHandler));
}

QStringList FileManager::contentsOfDirectory(const QString& path) const
{
    UniqueFd fd = openFolder(path, false);
    DirHandle dir(::fdopendir(fd.get()));
    if (!dir)
        throwFileError(errno, FileAccess::reading, path);
    // The stream owns the descriptor from here on. Releasing it any earlier would leak it when
    // fdopendir fails; not releasing it would close it twice.
    fd.release();
    QStringList names;
    for (;;) {
        const DirectoryEntry entry = readEntry(dir.get());
        if (entry.error)
            throwFileError(entry.error, FileAccess::reading, path);
        // An empty name without an error marks the end of the folder. Names come back in the order
        // the file system yields them, unsorted.
        if (entry.name.isEmpty())
            return names;
        names.append(QFile::decodeName(entry.name));
    }
}

QList<QUrl> FileManager::contentsOfDirectory(const QUrl& url, const QStringList&,
                                             NSDirectoryEnumerationOptions options) const
{
    const QString path = localPath(url);
    if (!url.isLocalFile())
        throwFileError(ENOENT, FileAccess::reading, url.toString());
    QList<QUrl> urls;
    // Dropping the root's own slash makes the child of "/" come out as "/etc" rather than "//etc".
    const QString base = path == u"/" ? QString() : path;
    for (const QString& name : contentsOfDirectory(path)) {
        if (options.contains(NSDirectoryEnumerationOptions::skipsHiddenFiles) && name.startsWith(u'.'))
            continue;
        struct stat info {};
        const QString child = base + u'/' + name;
        // Folders get a trailing slash in their URL. A link to a folder does not, since lstat sees
        // the link, and an item that vanished after the listing is still returned, without a
        // slash.
        const bool isFolder = ::lstat(nativePath(child).constData(), &info) == 0 && S_ISDIR(info.st_mode);
        urls.append(QUrl::fromLocalFile(isFolder ? child + u'/' : child));
    }
    return urls;
}

QStringList FileManager::subpathsOfDirectory(const QString& path) const
{
    // The handler answers false, so the walk stops at the first error. The loop below then ends
    // normally, which is why failure() has to be checked before the list is returned.
    PosixDirectoryEnumerator walker(path, {}, [](const QUrl&, const NSError&) { return false; });
    // The prefix length is what gets cut from each result: for "/a/b" it is 5, which turns
    // "/a/b/c/d" into "c/d".
    const QString prefix = (path == u"/" ? QString() : path) + u'/';
    QStringList subpaths;
    while (auto url = walker.nextObject())
        subpaths.append(localPath(*url).mid(prefix.size()));
    if (auto failure = walker.failure())
        throw NSErrorException(*failure);
    return subpaths;
}

QVariantMap FileManager::attributesOfItem(const QString& path) const
{
    struct stat info {};
    // A symbolic link is described itself, not its target, so its size, type and inode are those
    // of the link.
    if (::lstat(nativePath(path).constData(), &info) != 0)
        throwFileError(errno, FileAccess::reading, path);
    const QString type = S_ISREG(info.st_mode) ? NSFileTypeRegular
                       : S_ISDIR(info.st_mode) ? NSFileTypeDirectory
                       : S_ISLNK(info.st_mode) ? NSFileTypeSymbolicLink
                                               : NSFileTypeUnknown;
    // Anything finer than a millisecond is cut off: 1 s and 2500000 ns gives 1002.
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return {{NSFileSize, qint64(info.st_size)},
            {NSFileType, type},
            {NSFileModificationDate, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)},
            {NSFilePosixPermissions, uint(info.st_mode & 07777)},
            {NSFileSystemNumber, quint64(info.st_dev)},
            {NSFileSystemFileNumber, quint64(info.st_ino)}};
}

QVariantMap FileManager::attributesOfFileSystem(const QString& path) const
{
    struct statvfs info {};
    if (::statvfs(nativePath(path).constData(), &info) != 0)
        throwFileError(errno, FileAccess::reading, path);
    // Block counts are in units of f_frsize, so 1000 blocks of 4096 bytes give 4096000. f_bavail
    // and f_favail count what unprivileged processes may use, which can be less than what is free.
    return {{NSFileSystemSize, qint64(info.f_blocks) * qint64(info.f_frsize)},
            {NSFileSystemFreeSize, qint64(info.f_bavail) * qint64(info.f_frsize)},
            {NSFileSystemNodes, qint64(info.f_files)},
            {NSFileSystemFreeNodes, qint64(info.f_favail)}};
}

void FileManager::setResourceValues(const URLResourceValues& values, const QUrl& url)
{
    writeResourceValues(url, values);
}

} // namespace Platform
