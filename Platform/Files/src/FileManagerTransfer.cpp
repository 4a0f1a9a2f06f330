#include "PosixFiles.h"

#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace Platform {

using namespace detail;

namespace {

struct Location {
    UniqueFd folder;
    QByteArray name;
    QString path;
};

Location locate(const QUrl& url, bool forWriting)
{
    const QString path = localPath(url);
    if (!url.isLocalFile() || path == u"/")
        throwFileError(url.isLocalFile() ? EBUSY : ENOENT, forWriting ? FileAccess::writing : FileAccess::reading, path);
    return {openFolder(parentPath(path), forWriting), nativePath(lastComponent(path)), path};
}

bool existsAt(const Location& location)
{
    struct stat info {};
    return ::fstatat(location.folder.get(), location.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

/// Removes a temporary item again after a failure; the failure being reported matters more.
void discardTemporary(int folder, const QByteArray& name, const QString& path)
{
    try {
        removeTreeAt(folder, name, path);
    } catch (const NSErrorException&) {
        // The original failure is what the caller is told; the stray temporary stays behind.
    }
}

/// Copies into a temporary sibling of the destination and renames it into place without
/// replacing anything, so that a failed copy leaves no half-made destination.
void copyIntoPlace(const Location& source, const Location& destination)
{
    const QByteArray temporary = temporarySiblingName(destination.name);
    const QString temporaryPath = parentPath(destination.path) + u'/' + QFile::decodeName(temporary);
    try {
        copyTreeAt(source.folder.get(), source.name, destination.folder.get(), temporary, source.path, temporaryPath);
        if (::renameat2(destination.folder.get(), temporary.constData(), destination.folder.get(),
                        destination.name.constData(), RENAME_NOREPLACE) != 0)
            throwFileError(errno, FileAccess::writing, destination.path);
    } catch (const NSErrorException&) {
        discardTemporary(destination.folder.get(), temporary, temporaryPath);
        throw;
    }
}

} // namespace

void FileManager::copyItem(const QUrl& source, const QUrl& destination)
{
    const Location from = locate(source, false);
    const Location to = locate(destination, true);
    if (!existsAt(from))
        throwFileError(errno, FileAccess::reading, from.path);
    if (existsAt(to))
        throwFileError(EEXIST, FileAccess::writing, to.path);
    // A folder copied into itself would copy its own copy, without end.
    const QString sourceFolder = QFileInfo(from.path).canonicalFilePath() + u'/';
    const QString target = QFileInfo(parentPath(to.path)).canonicalFilePath() + u'/';
    if (QFileInfo(from.path).isDir() && !QFileInfo(from.path).isSymLink() && target.startsWith(sourceFolder))
        throwFileError(EINVAL, FileAccess::writing, to.path);
    copyIntoPlace(from, to);
}

void FileManager::moveItem(const QUrl& source, const QUrl& destination)
{
    const Location from = locate(source, true);
    const Location to = locate(destination, true);
    if (!existsAt(from))
        throwFileError(errno, FileAccess::reading, from.path);
    if (::renameat2(from.folder.get(), from.name.constData(), to.folder.get(), to.name.constData(),
                    RENAME_NOREPLACE) == 0)
        return;
    if (errno != EXDEV)
        throwFileError(errno, FileAccess::writing, to.path);
    // Another volume: copy, and remove the source only once the copy is in place.
    copyIntoPlace(from, to);
    removeTreeAt(from.folder.get(), from.name, from.path);
}

void FileManager::replaceItem(const QUrl& original, const QUrl& replacement)
{
    const Location target = locate(original, true);
    const Location incoming = locate(replacement, true);
    struct stat targetInfo {}, incomingInfo {};
    if (::fstatat(incoming.folder.get(), incoming.name.constData(), &incomingInfo, AT_SYMLINK_NOFOLLOW) != 0)
        throwFileError(errno, FileAccess::reading, incoming.path);
    const bool targetExists = ::fstatat(target.folder.get(), target.name.constData(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0;
    if (!targetExists || (!S_ISDIR(targetInfo.st_mode) && !S_ISDIR(incomingInfo.st_mode))) {
        if (::renameat(incoming.folder.get(), incoming.name.constData(), target.folder.get(), target.name.constData()) != 0)
            throwFileError(errno, FileAccess::writing, target.path);
        return;
    }
    // A folder is involved: swap the two in one step, then remove the old item, now at the
    // replacement's name.
    if (::renameat2(incoming.folder.get(), incoming.name.constData(), target.folder.get(), target.name.constData(),
                    RENAME_EXCHANGE) != 0)
        throwFileError(errno, FileAccess::writing, target.path);
    removeTreeAt(incoming.folder.get(), incoming.name, incoming.path);
}

void FileManager::removeItem(const QUrl& url)
{
    const Location location = locate(url, true);
    removeTreeAt(location.folder.get(), location.name, location.path);
}

void FileManager::removeEmptyDirectory(const QString& path)
{
    if (::rmdir(nativePath(path).constData()) != 0)
        throwFileError(errno, FileAccess::writing, path);
}

QStringList FileManager::createDirectory(const QString& path, bool intermediates, const QVariantMap& attributes)
{
    QStringList created;
    QStringList missing;
    QString current = QDir::cleanPath(path);
    // Find the folders that are missing, innermost first.
    for (;;) {
        struct stat info {};
        if (::stat(nativePath(current).constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throwFileError(missing.isEmpty() ? EEXIST : ENOTDIR, FileAccess::writing, current);
            break;
        }
        if (errno != ENOENT)
            throwFileError(errno, FileAccess::writing, current);
        missing.prepend(current);
        if (current == u"/" || !intermediates)
            break;
        current = parentPath(current);
    }
    if (missing.isEmpty()) {
        if (!intermediates)
            throwFileError(EEXIST, FileAccess::writing, path);
        return created;
    }
    const mode_t mode = attributes.contains(NSFilePosixPermissions)
        ? mode_t(attributes.value(NSFilePosixPermissions).toUInt() & 07777) : 0777;
    try {
        for (const QString& folder : missing) {
            if (::mkdir(nativePath(folder).constData(), 0777) == 0) {
                created.append(folder);
                continue;
            }
            // Another writer may have made it since we looked: a folder that now exists is
            // what was asked for (only the target itself must be new without intermediates).
            const int error = errno;
            struct stat info {};
            const bool madeMeanwhile = error == EEXIST && ::stat(nativePath(folder).constData(), &info) == 0
                && S_ISDIR(info.st_mode) && (intermediates || folder != missing.last());
            if (!madeMeanwhile)
                throwFileError(error, FileAccess::writing, folder);
        }
        const bool madeTarget = !created.isEmpty() && created.last() == missing.last();
        if (madeTarget && attributes.contains(NSFilePosixPermissions)
            && ::chmod(nativePath(created.last()).constData(), mode) != 0)
            throwFileError(errno, FileAccess::writing, created.last());
    } catch (const NSErrorException&) {
        for (auto folder = created.crbegin(); folder != created.crend(); ++folder)
            ::rmdir(nativePath(*folder).constData()); // Only while still empty.
        throw;
    }
    return created;
}

} // namespace Platform
