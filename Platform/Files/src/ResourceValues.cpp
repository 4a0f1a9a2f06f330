/*
 * Keeps two per-item flags as extended attributes on the item itself: a set flag is an attribute
 * with a fixed value, a cleared flag is an absent attribute. Writing checks with lstat that the
 * item exists and then hands each given value to writeMarker, which decides which failures count.
 * The l-variants of the calls are used throughout, so a symbolic link is examined and marked
 * itself, not its target.
 */
#include "PosixFiles.h"

#include <Platform/Files/FileErrors.h>
#include <Platform/Files/ResourceValues.h>

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace Platform {

namespace {

// Reading compares the stored bytes with this exact value, so changing it would make items marked
// earlier read as not excluded.
const QByteArray notBackedUp = QByteArrayLiteral("false");
const QByteArray hidden = QByteArrayLiteral("1");


/// Sets or removes one marker attribute. What the file system cannot store (no user
/// attributes, or none on a symbolic link) is no error.
void writeMarker(const QByteArray& native, const QString& path, bool isLink, const char* name,
                 const QByteArray& value, bool set)
{
    int result = set ? ::lsetxattr(native.constData(), name, value.constData(), size_t(value.size()), 0)
                     : ::lremovexattr(native.constData(), name);
    // Removing an attribute that is not there fails with ENODATA, but that is already the wanted
    // state, so clearing a flag twice succeeds.
    if (result == 0 || (!set && errno == ENODATA))
        return;
    const int error = errno;
    // Linux refuses user attributes on a symbolic link with EPERM; on other items EPERM is a real
    // refusal and is thrown.
    if (error == ENOTSUP || error == EOPNOTSUPP || (isLink && error == EPERM))
        return;
    throwFileError(error, FileAccess::writing, path);
}

} // namespace

void writeResourceValues(const QUrl& url, const URLResourceValues& values)
{
    const QString path = detail::localPath(url);
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (!url.isLocalFile())
        throwFileError(ENOENT, FileAccess::writing, url.toString());
    if (::lstat(native.constData(), &info) != 0)
        throwFileError(errno, FileAccess::writing, path);
    const bool isLink = S_ISLNK(info.st_mode);
    // An unset optional leaves the stored marker as it is, while a given false removes it.
    if (values.isExcludedFromBackup)
        writeMarker(native, path, isLink, excludedFromBackupAttribute, notBackedUp, *values.isExcludedFromBackup);
    if (values.isHidden)
        writeMarker(native, path, isLink, hiddenAttribute, hidden, *values.isHidden);
}

bool readExcludedFromBackup(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    char value[16] = {};
    // A value longer than 15 bytes makes the call fail with -1, as a missing attribute does, and
    // both read as not excluded.
    const ssize_t length = ::lgetxattr(QFile::encodeName(detail::localPath(url)).constData(), excludedFromBackupAttribute,
                                       value, sizeof value - 1);
    return length > 0 && QByteArray(value, int(length)) == notBackedUp;
}

} // namespace Platform
