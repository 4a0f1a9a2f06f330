/*
 * Gives the user's standard folders and resolved paths as plain strings, taking the locations from
 * Qt and bringing them to one form without a trailing slash.
 */
#include <Platform/Files/SystemDirectories.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Platform {

namespace {

QString withoutTrailingSlash(QString path)
{
    // The size check keeps the root: "/tmp//" becomes "/tmp", but "/" stays "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString writableLocation(QStandardPaths::StandardLocation location)
{
    return withoutTrailingSlash(QStandardPaths::writableLocation(location));
}

} // namespace

QString homeDirectory() { return withoutTrailingSlash(QDir::homePath()); }
QString userCachesDirectory() { return writableLocation(QStandardPaths::GenericCacheLocation); }
QString userApplicationSupportDirectory() { return writableLocation(QStandardPaths::GenericDataLocation); }
QString userDocumentsDirectory() { return writableLocation(QStandardPaths::DocumentsLocation); }
QString temporaryDirectory() { return withoutTrailingSlash(QDir::tempPath()); }

QString resolvingSymlinksInPath(const QString& path)
{
    // Empty when the path does not exist or ends in a dangling link. The path is then only tidied
    // as text, "/a/../b" becoming "/b", and links in its existing parents stay unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? withoutTrailingSlash(QDir::cleanPath(path)) : canonical;
}

} // namespace Platform
