/*
 * Does path arithmetic on text alone: the items on disk are not looked at, so whether something is
 * a folder comes from the caller or from a trailing slash. The URL builders take a path apart or
 * join it and then let withSlash settle the trailing slash.
 */
#include "FileURLs.h"

#include <FileSystem/Path.h>

#include <QDir>

namespace CoreFileSystem::detail {

namespace {

// Surplus slashes go first, then a folder gets exactly one: /a// becomes /a/ for a folder and /a
// for a file. The root stays / in both cases, because the loop stops at one character.
QString withSlash(const QString& path, bool isDirectory)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    if (isDirectory && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

} // namespace

QUrl fileURL(const QString& path, bool isDirectory)
{
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    return QUrl::fromLocalFile(withSlash(absolute, isDirectory));
}

QUrl appending(const QUrl& url, const QString& component, std::optional<bool> isDirectory)
{
    QString name = component;
    // Leading slashes would double the separator, so /b appended to /a gives /a/b.
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    const bool directory = isDirectory.value_or(component.endsWith(u'/'));
    const QString base = filePath(url);
    const QString joined = name.isEmpty() ? base : (base == u"/" ? base + name : base + u'/' + name);
    return QUrl::fromLocalFile(withSlash(joined, directory));
}

QUrl deletingLastPathComponent(const QUrl& url)
{
    const QString path = filePath(url);
    const qsizetype slash = path.lastIndexOf(u'/');
    // An item directly below the root has its slash at index 0, so its parent is /, and the root
    // is its own parent.
    const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    return QUrl::fromLocalFile(withSlash(parent, true));
}

QUrl replacingPathExtension(const QUrl& url, const QString& extension)
{
    const QString path = filePath(url);
    const bool directory = url.path().endsWith(u'/') && path != u"/";
    const qsizetype slash = path.lastIndexOf(u'/');
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the start belongs to the name, so .hidden has no extension to replace. Only the
    // last extension goes: a.tar.gz with zip becomes a.tar.zip.
    if (dot > 0)
        name.truncate(dot);
    if (!extension.isEmpty() && !name.isEmpty())
        name += u'.' + extension;
    return QUrl::fromLocalFile(withSlash(path.left(slash + 1) + name, directory));
}

bool isSameOrBelow(const QString& path, const QString& folder)
{
    // Comparing whole components keeps /a/bc from counting as below /a/b. Dot segments are
    // resolved but links are not, so callers that care about links must resolve them first.
    const QStringList inner = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    const QStringList outer = QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts);
    if (inner.size() < outer.size())
        return false;
    for (qsizetype index = 0; index < outer.size(); ++index) {
        if (inner[index] != outer[index])
            return false;
    }
    return true;
}

} // namespace CoreFileSystem::detail
