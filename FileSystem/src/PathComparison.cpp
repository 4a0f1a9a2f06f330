/*
 * Compares paths as text, without touching the disk, so that spellings with and without a leading
 * "/private" count as the same place. The equality and prefix tests try the plain form first and
 * then the reduced one.
 */
#include <FileSystem/PathComparison.h>

#include <Fundrel/StringPath.h>
#include <Fundrel/URLResources.h>

namespace CoreFileSystem {

namespace {

const QString privatePrefix = QStringLiteral("/private");

// "/private/var/a" and "/var/a" both reduce to the same text.
QString systemForm(const QString& path)
{
    return Fundrel::trimmingComponentSeparator(Fundrel::deletingPrefix(path, privatePrefix));
}

} // namespace

bool pathHasBasePath(const QUrl& url, const QString& basePath)
{
    // The base is percent-encoded to match the URL's encoded path: "My Files" is sought as
    // "My%20Files".
    const QString path = Fundrel::urlPath(url, true);
    // The characters a URL path keeps as they are: unreserved, sub-delimiters, ":", "@", "/".
    const QByteArray encoded = QUrl::toPercentEncoding(basePath, QByteArrayLiteral("!$&'()*+,;=:@/"));
    const QString base = Fundrel::deletingPrefix(QString::fromLatin1(encoded), QStringLiteral("/var/mobile"));
    return path.contains(base);
}

bool isEqualToSystem(const QUrl& url, const QUrl& other)
{
    if (url == other)
        return true;
    const QString path = Fundrel::urlPath(url, true);
    const QString otherPath = Fundrel::urlPath(other, true);
    return path == otherPath || systemForm(path) == systemForm(otherPath);
}

bool urlPathIsEqualTo(const QString& path, const QString& other)
{
    return path == other || systemForm(path) == systemForm(other);
}

bool urlPathHasBasePath(const QString& path, const QString& basePath)
{
    return path.startsWith(basePath) || systemForm(path).startsWith(systemForm(basePath));
}

} // namespace CoreFileSystem
