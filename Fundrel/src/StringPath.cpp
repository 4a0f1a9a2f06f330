/*
 * Treats paths purely as text split at '/', without touching the file system. The editing
 * functions mostly drop the outer slashes, work on what remains, collapse doubled slashes and
 * finally call restoringRoot, so that an absolute path stays absolute. Components and prefixes are
 * compared by canonical equivalence, so differently composed accents still match.
 */
#include <Fundrel/StringPath.h>

#include "detail/Characters.h"

namespace Fundrel {

namespace {

bool beginsWithRoot(const QString& path)
{
    return path.startsWith(u'/');
}

// One left-to-right pass: '///' becomes '//', not '/'.
QString collapsingSlashes(QString path)
{
    return path.replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString restoringRoot(const QString& receiver, const QString& result)
{
    // Checking the result first avoids a second slash when the edit already left one in front.
    if (beginsWithRoot(receiver) && !beginsWithRoot(result))
        return componentsSeparator + result;
    return result;
}

QString trimmingSlashes(const QString& path)
{
    qsizetype start = 0;
    qsizetype end = path.size();
    while (start < end && path[start] == u'/')
        ++start;
    while (end > start && path[end - 1] == u'/')
        --end;
    return path.mid(start, end - start);
}

bool isRoot(const QString& path)
{
    return path == componentsSeparator;
}

bool isParentReference(const QString& component)
{
    return detail::canonicallyEqual(component, parentDirectoryReference);
}

// The non-empty components without the first (top) or the last (bottom) one, joined; "/"
// gives itself.
QString deletingComponent(const QString& path, Qt::Edge end)
{
    if (isRoot(path))
        return path;
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeAt(end == Qt::TopEdge ? 0 : parts.size() - 1);
    // Splitting lost the leading slash, so it is put back here: "/a/b" without its last component
    // is joined to "a" and becomes "/a", while "/a" becomes "/".
    return restoringRoot(path, parts.join(u'/'));
}

} // namespace

QStringList pathComponents(const QString& path)
{
    return path.split(u'/');
}

QString lastPathComponent(const QString& path)
{
    if (isRoot(path))
        return path;
    // Skipping empty parts ignores trailing slashes, so "a/b/" gives "b"; a path of several
    // slashes and nothing else gives an empty string.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString deletingLastPathComponent(const QString& path)
{
    return deletingComponent(path, Qt::BottomEdge);
}

QString parentDirectory(const QString& path)
{
    return deletingLastPathComponent(path);
}

QString deletingFirstPathComponent(const QString& path)
{
    return deletingComponent(path, Qt::TopEdge);
}

QString pathExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString deletingPathExtension(const QString& path)
{
    // A lone "." is kept, since cutting at its dot would leave nothing.
    if (path == extensionSeparator)
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return path;
    // Only the last extension goes: "archive.tar.gz" becomes "archive.tar". Doubled slashes in the
    // remaining path are collapsed as well.
    return restoringRoot(path, collapsingSlashes(path.left(dot)));
}

QString appendingPathComponent(const QString& path, const QString& component)
{
    // Without this case the separator added below would turn a relative component into an absolute
    // path.
    if (path.isEmpty())
        return component;
    // "/a/" and "/b" pass through "a//b" and "a/b" to "/a/b". For the path "/" the trimmed part is
    // empty and the separator itself supplies the root.
    return restoringRoot(path, collapsingSlashes(trimmingSlashes(path) + componentsSeparator + component));
}

std::optional<QString> appendingPathExtension(const QString& path, const QString& extension)
{
    const QString trimmed = trimmingSlashes(path);
    // An empty path or one of slashes alone has no name that could carry an extension.
    if (trimmed.isEmpty())
        return std::nullopt;
    return restoringRoot(path, collapsingSlashes(trimmed + extensionSeparator + extension));
}

QString trimmingComponentSeparator(const QString& path)
{
    return trimmingSlashes(path);
}

QString collapseParentReferences(const QString& path)
{
    QStringList kept;
    for (const QString& component : path.split(u'/')) {
        if (isParentReference(component)) {
            // Each ".." cancels the component kept before it, so "a/b/../c" gives "a/c"; with
            // nothing before it, as in "../a", it is dropped.
            if (!kept.isEmpty())
                kept.removeLast();
        } else {
            kept.append(component);
        }
    }
    return kept.join(u'/');
}

QString relative(const QString& path, const QString& to)
{
    // Empty parts are kept, so two absolute paths share their empty first part, and a trailing
    // slash counts as one more component.
    const QStringList r = path.split(u'/');
    const QStringList b = to.split(u'/');
    qsizetype shared = 0;
    while (shared < r.size() && shared < b.size() && detail::canonicallyEqual(r[shared], b[shared]))
        ++shared;
    if (shared == b.size())
        return r.mid(shared).join(u'/');
    QStringList result;
    // One ".." climbs out of each component of `to` that is not shared: "a/b/c" relative to "a/d"
    // shares "a" and gives "../b/c".
    for (qsizetype i = shared; i < b.size(); ++i)
        result.append(parentDirectoryReference);
    result.append(r.mid(shared));
    return result.join(u'/');
}

QString deletingPrefix(const QString& string, const QString& prefix)
{
    // The matched length is measured in `string`, not taken from prefix.size(), because
    // canonically equal texts can differ in code units.
    const qsizetype length = detail::matchedPrefixLength(string, prefix);
    return length <= 0 ? string : string.mid(length);
}

QString deletingSuffix(const QString& string, const QString& suffix)
{
    const qsizetype length = detail::matchedSuffixLength(string, suffix);
    return length <= 0 ? string : string.left(string.size() - length);
}

QString addingPrefix(const QString& string, const QString& prefix)
{
    // Zero counts as a match here; only a negative length means that the prefix is missing.
    return detail::matchedPrefixLength(string, prefix) >= 0 ? string : prefix + string;
}

} // namespace Fundrel
