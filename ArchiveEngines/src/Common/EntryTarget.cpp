/*
 * Maps stored entry names to paths below a destination folder and walks those paths on disk. A
 * name goes through normalised() first; the other methods then split the relative result at "/"
 * and extend the folder one component at a time with join(). No state is kept between calls, so
 * each answer describes the disk only at the moment of the call.
 */
#include "Common/EntryTarget.h"

#include <QStringList>

#include <sys/stat.h>

namespace FilePacking::detail {

namespace {

// lstat looks at the link itself, not its target; a path that cannot be examined, such as a
// missing one, counts as no link.
bool isLink(const QString& path)
{
    struct stat info {};
    return ::lstat(path.toUtf8().constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

std::optional<QString> EntryTarget::normalised(const QString& storedName)
{
    QStringList kept;
    for (const QString& component : storedName.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            // "a/../b" gives "b", but "a/../../b" drops "a" and then meets ".." with nothing kept,
            // so there is no result.
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    return kept.join(QLatin1Char('/'));
}

QString EntryTarget::join(const QString& folder, const QString& relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

bool EntryTarget::hasNoLinks(const QString& folder, const QString& relative)
{
    QString path = folder;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = join(path, component);
        if (isLink(path))
            return false;
    }
    return true;
}

bool EntryTarget::createFolders(const QString& folder, const QString& relative)
{
    QString path = folder;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = join(path, component);
        const QByteArray native = path.toUtf8();
        struct stat info {};
        // lstat reports a link to a folder as a link, so it fails the S_ISDIR test instead of
        // being walked through.
        if (::lstat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        if (::mkdir(native.constData(), 0755) != 0) {
            // Another walk may have made it meanwhile.
            if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
    }
    return true;
}

bool EntryTarget::linkLeavesFolder(const QString& linkRelative, const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return true;
    // A link's target is relative to the link's own folder: for "a/b", "../c" becomes "a/../c",
    // which stays inside as "c", while "../../c" climbs out.
    const qsizetype slash = linkRelative.lastIndexOf(QLatin1Char('/'));
    const QString base = slash < 0 ? QString() : linkRelative.left(slash + 1);
    return !normalised(base + target).has_value();
}

} // namespace FilePacking::detail
