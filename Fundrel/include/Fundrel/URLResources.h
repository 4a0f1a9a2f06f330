#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// Questions about the item a URL names, read from the file system's metadata of the item
// itself (a symbolic link is not followed). A question never throws: a value that cannot
// be read (missing item, no permission, a file system without the value) is false or no
// value. Only `resolvedURL` throws. No security scope is opened here. Any thread; every
// call asks the file system anew.
//
// Linux has no alias files, so `isAliasFile` is always false. The hidden and
// excluded-from-backup flags are extended attributes of the item ("user.kaviro.hidden",
// and the shared-metadata "user.xdg.robots.backup" set to "false"); a name beginning with
// "." is hidden as well.
namespace Fundrel {

bool isReadable(const QUrl& url);
/// True for a folder; false for anything that is not a file URL.
bool isLocalDirectory(const QUrl& url);
/// Logical size in bytes of a file or a symbolic link; no value for anything else.
std::optional<qint64> fileSize(const QUrl& url);
/// Bytes allocated on disk for a file or a symbolic link; no value for anything else.
std::optional<qint64> fileAllocatedSize(const QUrl& url);
/// Birth time, where the file system records one.
std::optional<QDateTime> creationDate(const QUrl& url);
std::optional<QDateTime> contentModificationDate(const QUrl& url);
std::optional<QDateTime> attributeModificationDate(const QUrl& url);
/// The time the item was last placed in its folder (its status-change time, which a move
/// or rename sets).
std::optional<QDateTime> addedToDirectoryDate(const QUrl& url);
bool isAliasFile(const QUrl& url);
bool isSymbolicLink(const QUrl& url);
/// An alias file or a symbolic link.
bool isReferenceURL(const QUrl& url);
/// File URLs only.
bool isHidden(const QUrl& url);
/// Sets the flag; a failure (missing item, no permission, no extended attributes) is
/// dropped, as for every resource-value write.
void setIsHidden(const QUrl& url, bool hidden);
/// File URLs only.
bool isExcludedFromBackup(const QUrl& url);
/// Sets the flag; failures are dropped.
void setIsExcludedFromBackup(const QUrl& url, bool excluded);

/// The URL's path, percent-encoded or decoded; always decoded on system versions before 16.
QString urlPath(const QUrl& url, bool percentEncoded);

/// The URL with links followed: a symbolic link gives its resolved path, or, when that
/// cannot be resolved (a dangling link), the destination stored in the link. Other URLs
/// come back unchanged. Throws `Platform::NSErrorException`: the read error of the link
/// (domain "NSCocoaErrorDomain"), or the missing-file error (domain "NSURLErrorDomain",
/// code -1100, user information "url").
QUrl resolvedURL(const QUrl& url);

/// The absolute string with every occurrence of the host replaced by "[redacted]".
QString absoluteStringRedactingHost(const QUrl& url);

/// The file URL of a file-system path (a relative path is taken from the current folder).
QUrl url(const QString& path);

/// The path with its symbolic links resolved; unchanged when it cannot be resolved.
QString resolvingSymlinksInPath(const QString& path);

} // namespace Fundrel
