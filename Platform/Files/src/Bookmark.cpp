/*
 * Turns a file URL into a byte record and back: a marker, then compact JSON holding the path with
 * the device and inode found there. Resolving checks the marker, the JSON and the fields in that
 * order before it touches the file system. Lookup goes by path alone; the device and inode only
 * tell whether another item now sits there.
 */
#include "PosixFiles.h"

#include <Platform/Files/Bookmark.h>
#include <Platform/Files/FileErrors.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>

#include <sys/stat.h>

namespace Platform {

namespace {

// "kvbm" and a version: a bookmark of ours, so that foreign bytes are refused, not guessed at.
const QByteArray marker = QByteArrayLiteral("kvbm1:");


[[noreturn]] void corrupt()
{
    throwCocoaError(NSFileReadCorruptFileError, {}, QStringLiteral("The bookmark data is not valid."));
}

} // namespace

QByteArray bookmarkData(const QUrl& url, NSURLBookmarkCreationOptions)
{
    if (!url.isLocalFile())
        throwCocoaError(NSFileNoSuchFileError, url.toString(), QStringLiteral("Only file URLs can be bookmarked."));
    const QString path = detail::localPath(url);
    struct stat info {};
    // lstat does not follow a final link, so a bookmark of a link records the link's own identity.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        throwFileError(errno, FileAccess::reading, path);
    // The numbers are stored as decimal strings because a JSON number may not hold every 64-bit
    // value exactly.
    const QJsonObject record{{QStringLiteral("path"), path},
                             {QStringLiteral("device"), QString::number(quint64(info.st_dev))},
                             {QStringLiteral("inode"), QString::number(quint64(info.st_ino))}};
    return marker + QJsonDocument(record).toJson(QJsonDocument::Compact);
}

QUrl resolveBookmarkData(const QByteArray& data, bool* isStale)
{
    if (!data.startsWith(marker))
        corrupt();
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(marker.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        corrupt();
    const QJsonObject record = document.object();
    const QString path = record.value(QStringLiteral("path")).toString();
    bool deviceOk = false, inodeOk = false;
    const quint64 device = record.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
    const quint64 inode = record.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
    // Missing fields fail here too, as they read as empty strings. "/a/../b" is refused because it
    // cleans to "/b"; an embedded NUL would cut the path short in lstat.
    if (!deviceOk || !inodeOk || !path.startsWith(u'/') || path.contains(QChar(0)) || QDir::cleanPath(path) != path)
        corrupt();

    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        throw NSErrorException(fileError(error, FileAccess::writing, path));
    }
    // Written only on success. A file replaced at the same path, say inode 12 then 15, is stale
    // but still resolves.
    if (isStale)
        *isStale = quint64(info.st_dev) != device || quint64(info.st_ino) != inode;
    // A folder "/a/b" becomes "/a/b/"; the root already ends in its slash.
    QUrl url = QUrl::fromLocalFile(S_ISDIR(info.st_mode) && path != u"/" ? path + u'/' : path);
    return url;
}

} // namespace Platform
