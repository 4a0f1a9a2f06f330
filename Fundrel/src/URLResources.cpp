/*
 * Reads and writes file attributes behind file URLs, and turns links and relative paths into
 * resolved ones. The queries first reduce the URL to an encoded local path, then ask the system
 * about the item itself without following a final link; the readability test and the path
 * resolution do follow links. A failed query gives no value or false, and a failed attribute write
 * is silent, while resolving a link can throw. Nothing is cached, so two calls in a row may see
 * different states of the disk.
 */
#include <Fundrel/URLResources.h>

#include <Fundrel/StringPath.h>

#include <Platform/Error.h>
#include <Platform/SystemVersion.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Fundrel {

namespace {

const char* const hiddenAttribute = "user.kaviro.hidden";
const char* const backupAttribute = "user.xdg.robots.backup";
const QByteArray hiddenValue = QByteArrayLiteral("1");
// The stored word answers whether to back up, so an excluded item carries "false".
const QByteArray notBackedUpValue = QByteArrayLiteral("false");

// The file-system path of a file URL; no value for any other URL.
std::optional<QByteArray> localPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return QFile::encodeName(path);
}

// Because lstat does not follow a final link, callers see the link's own type, size and dates. A
// missing item and a URL that is not local both give no value.
std::optional<struct stat> itemStatus(const QUrl& url)
{
    const auto path = localPath(url);
    struct stat status {};
    if (!path || ::lstat(path->constData(), &status) != 0)
        return std::nullopt;
    return status;
}

QDateTime dateFrom(qint64 seconds, qint64 nanoseconds)
{
    // Integer division drops what is below a millisecond: 1 s and 234567890 ns give 1234 ms.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000, Qt::UTC);
}

bool holdsSize(const struct stat& status)
{
    return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
}

std::optional<QByteArray> attribute(const QByteArray& path, const char* name)
{
    // A value longer than 64 bytes makes the call fail and counts as absent. That is enough here,
    // since the two values compared are 1 and 5 bytes long.
    char value[64];
    const ssize_t length = ::lgetxattr(path.constData(), name, value, sizeof value);
    if (length < 0)
        return std::nullopt;
    return QByteArray(value, length);
}

bool hasAttribute(const QUrl& url, const char* name, const QByteArray& value)
{
    const auto path = localPath(url);
    if (!path || !itemStatus(url))
        return false;
    // An absent attribute is an empty optional, which compares unequal to any value.
    return attribute(*path, name) == value;
}

// A resource-value write: its failure is dropped by design.
void writeAttribute(const QUrl& url, const char* name, const QByteArray& value, bool set)
{
    const auto path = localPath(url);
    if (!path)
        return;
    // The zero flag creates the attribute or replaces it. Linux refuses user attributes on
    // symbolic links, so for a link the call fails and nothing changes.
    if (set)
        (void)::lsetxattr(path->constData(), name, value.constData(), size_t(value.size()), 0);
    else
        (void)::lremovexattr(path->constData(), name);
}

std::optional<QString> realPath(const QString& path)
{
    // With a null buffer realpath allocates the result by malloc, so it must be released by free
    // and not by delete.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return QFile::decodeName(resolved.get());
}

[[noreturn]] void throwReadError(int error, const QString& path)
{
    // The platform's file-reading codes: no such file, no permission, unknown.
    const qint64 code = error == ENOENT ? 260 : (error == EACCES || error == EPERM) ? 257 : 256;
    throw Platform::NSErrorException(Platform::NSError(
        QStringLiteral("NSCocoaErrorDomain"), code,
        {{QStringLiteral("NSFilePath"), path},
         {Platform::NSUnderlyingErrorKey,
          QVariant::fromValue(Platform::NSError(QStringLiteral("NSPOSIXErrorDomain"), error))}}));
}

// The destination stored in a symbolic link, taken from the link's folder when relative.
QUrl linkDestination(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray destination(PATH_MAX, Qt::Uninitialized);
    // readlink writes no terminating zero, so the text must be cut to the returned length; the
    // rest of the buffer is uninitialized.
    const ssize_t length = ::readlink(encoded.constData(), destination.data(), size_t(destination.size()));
    if (length < 0)
        throwReadError(errno, path);
    const QString target = QFile::decodeName(destination.left(length));
    if (QDir::isAbsolutePath(target))
        return QUrl::fromLocalFile(target);
    return QUrl::fromLocalFile(appendingPathComponent(deletingLastPathComponent(path), target));
}

} // namespace

// access follows links, unlike itemStatus: a link to an unreadable or missing file is not
// readable, and a readable directory is.
bool isReadable(const QUrl& url)
{
    const auto path = localPath(url);
    return path && ::access(path->constData(), R_OK) == 0;
}

// A link that points to a directory gives false, as the link itself is examined.
bool isLocalDirectory(const QUrl& url)
{
    const auto status = itemStatus(url);
    return status && S_ISDIR(status->st_mode);
}

std::optional<qint64> fileSize(const QUrl& url)
{
    const auto status = itemStatus(url);
    if (!status || !holdsSize(*status))
        return std::nullopt;
    return qint64(status->st_size);
}

std::optional<qint64> fileAllocatedSize(const QUrl& url)
{
    const auto status = itemStatus(url);
    if (!status || !holdsSize(*status))
        return std::nullopt;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes. For a sparse file this can be less than fileSize.
    return qint64(status->st_blocks) * 512;
}

std::optional<QDateTime> creationDate(const QUrl& url)
{
    const auto path = localPath(url);
    // Not all file systems record a creation time. statx can succeed without it, so the returned
    // mask must be checked before the field is read.
    struct statx status {};
    if (!path || ::statx(AT_FDCWD, path->constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0
        || !(status.stx_mask & STATX_BTIME))
        return std::nullopt;
    return dateFrom(status.stx_btime.tv_sec, status.stx_btime.tv_nsec);
}

std::optional<QDateTime> contentModificationDate(const QUrl& url)
{
    const auto status = itemStatus(url);
    if (!status)
        return std::nullopt;
    return dateFrom(status->st_mtim.tv_sec, status->st_mtim.tv_nsec);
}

// Takes the status change time, which moves with permissions and ownership as well as with
// content.
std::optional<QDateTime> attributeModificationDate(const QUrl& url)
{
    const auto status = itemStatus(url);
    if (!status)
        return std::nullopt;
    return dateFrom(status->st_ctim.tv_sec, status->st_ctim.tv_nsec);
}

std::optional<QDateTime> addedToDirectoryDate(const QUrl& url)
{
    // Linux keeps no date for this, so the status change time is given; a later permission change
    // moves it too.
    return attributeModificationDate(url);
}

// With this fixed answer, isReferenceURL comes down to the symbolic link test.
bool isAliasFile(const QUrl&)
{
    return false;
}

bool isSymbolicLink(const QUrl& url)
{
    const auto status = itemStatus(url);
    return status && S_ISLNK(status->st_mode);
}

bool isReferenceURL(const QUrl& url)
{
    return isAliasFile(url) || isSymbolicLink(url);
}

bool isHidden(const QUrl& url)
{
    // Without this check a missing item whose name starts with a dot would count as hidden.
    if (!itemStatus(url))
        return false;
    return lastPathComponent(url.toLocalFile()).startsWith(u'.') || hasAttribute(url, hiddenAttribute, hiddenValue);
}

// Clearing removes the attribute. A name that starts with a dot stays hidden, as isHidden tests
// the name first.
void setIsHidden(const QUrl& url, bool hidden)
{
    writeAttribute(url, hiddenAttribute, hiddenValue, hidden);
}

bool isExcludedFromBackup(const QUrl& url)
{
    return hasAttribute(url, backupAttribute, notBackedUpValue);
}

void setIsExcludedFromBackup(const QUrl& url, bool excluded)
{
    writeAttribute(url, backupAttribute, notBackedUpValue, excluded);
}

QString urlPath(const QUrl& url, bool percentEncoded)
{
    // Before version 16 the platform's path is always decoded.
    if (!Platform::SystemVersion::isAtLeast(16))
        return url.path(QUrl::FullyDecoded);
    return url.path(percentEncoded ? QUrl::FullyEncoded : QUrl::FullyDecoded);
}

// Follows a link to its final target. Other URLs come back unchanged, even when a parent folder is
// a link.
QUrl resolvedURL(const QUrl& url)
{
    if (!url.isLocalFile() || !isSymbolicLink(url))
        return url;
    const QString path = url.toLocalFile();
    // realPath has no value for a broken or circular link, and the fallback then makes both paths
    // equal, which leads to the steps below.
    const QString resolved = realPath(path).value_or(path);
    if (resolved != path)
        return QUrl::fromLocalFile(resolved);
    // The item is looked up again because it may have changed since the first test. If it is still
    // a link, a single step is read from it, so a link to a missing /b gives /b; if not, the error
    // is thrown.
    if (isSymbolicLink(url))
        return linkDestination(path);
    throw Platform::NSErrorException(Platform::NSError(Platform::NSURLErrorDomain, -1100,
                                                       {{QStringLiteral("url"), url}}));
}

QString absoluteStringRedactingHost(const QUrl& url)
{
    QString string = url.toString(QUrl::FullyEncoded);
    // The host is taken in the same encoded form as the string, or an international name would not
    // be found in it.
    const QString host = url.host(QUrl::FullyEncoded);
    // Replacing an empty text would insert the marker between the characters. Otherwise each
    // occurrence of the host text is replaced, including one in the path or query.
    if (!host.isEmpty())
        string.replace(host, QStringLiteral("[redacted]"));
    return string;
}

// A relative path is joined to the working directory at the time of the call, so a later change of
// directory does not affect the result.
QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(QDir::isRelativePath(path) ? QDir::current().filePath(path) : path);
}

QString resolvingSymlinksInPath(const QString& path)
{
    const QString absolute = url(path).toLocalFile();
    // When the path cannot be resolved, for example because the item is missing, the caller still
    // gets the absolute form.
    return realPath(absolute).value_or(absolute);
}

} // namespace Fundrel
