/*
 * Finds free names for new files and folders, recognises names made that way, and reads sizes and
 * free space. The naming half tries "base N.ext" candidates against the disk, and the recogniser
 * rebuilds the same form as a pattern, so the two must change together. The size half reads one
 * numeric attribute through a shared checker that throws when it is unusable, while the folder
 * total adds up allocated sizes recursively and counts what it cannot read as zero.
 */
#include <FileSystem/SecureFileManager.h>

#include <Fundrel/StringPath.h>
#include <Fundrel/StringSortKey.h>
#include <Fundrel/URLResources.h>

#include <QRegularExpression>

namespace CoreFileSystem {

namespace {

/// "base N.ext", or "base N" without an extension.
QString alternativeName(const QString& name, int number)
{
    const QString base = Fundrel::deletingPathExtension(name);
    const QString extension = Fundrel::pathExtension(name);
    QString alternative = base + u' ' + QString::number(number);
    if (!extension.isEmpty())
        alternative += u'.' + extension;
    return alternative;
}

} // namespace

// Returns the path itself when nothing exists there. Otherwise it counts up from 2: with
// "Report.pdf" and "Report 2.pdf" present the result is "Report 3.pdf". Nothing is created, so the
// name is free only as of the check.
Path SecureFileManager::firstAvailableName(const Path& path)
{
    return path.withSecurityScope([&] {
        if (!m_fileManager->fileExists(path.absolutePath()))
            return path;
        const QString folder = Fundrel::deletingLastPathComponent(path.absolutePath());
        const QString name = Fundrel::lastPathComponent(path.absolutePath());
        QString candidate;
        for (int number = 2;; ++number) {
            candidate = Fundrel::appendingPathComponent(folder, alternativeName(name, number));
            if (!m_fileManager->fileExists(candidate))
                break;
        }
        // The kind, scope and location carry over from the original. A folder's URL gets a
        // trailing slash to mark it as a directory.
        const bool isFolder = path.isFolder();
        const QUrl url = QUrl::fromLocalFile(isFolder ? candidate + u'/' : candidate);
        return Path(path.kind(), filePath(url), Path::relativePathOf(url, path.securityScopeURL(), !isFolder), url,
                    path.securityScopeURL(), path.location());
    });
}

// True only for a sibling in the same folder: for "Report.pdf", "Report 2.pdf" matches but "Report
// copy.pdf" does not. Any digits count, even 0 or 1, which firstAvailableName does not produce.
bool SecureFileManager::isCandidateForAlternativeName(const Path& originalFilePath, const Path& otherPath)
{
    if (Fundrel::deletingLastPathComponent(originalFilePath.absolutePath())
        != Fundrel::deletingLastPathComponent(otherPath.absolutePath()))
        return false;
    const QString name = originalFilePath.lastPathComponent();
    const QString extension = Fundrel::pathExtension(name);
    // Names are literal text in the pattern: "(", "+" or "." in a file name match themselves.
    QString pattern = u'^' + QRegularExpression::escape(Fundrel::deletingPathExtension(name)) + QStringLiteral(" [0-9]+");
    if (!extension.isEmpty())
        pattern += QRegularExpression::escape(u'.' + extension);
    pattern += u'$';
    const QString otherName = otherPath.lastPathComponent();
    const QStringList found = Fundrel::matches(otherName, pattern);
    return !found.isEmpty() && found.first() == otherName;
}

qint64 SecureFileManager::sizeAttribute(const Path& path, const QVariantMap& attributes, const QString& key)
{
    const QVariant value = attributes.value(key);
    bool isNumber = false;
    const qint64 size = value.toLongLong(&isNumber);
    // QVariant would convert a string such as "12" to a number, so strings are refused by type.
    if (!value.isValid() || !isNumber || value.typeId() == QMetaType::QString)
        throw Error::unableToCalculateUsedSpace(path.absolutePath());
    return size;
}

qint64 SecureFileManager::allocatedSpace(const Path& at)
{
    return sizeAttribute(at, attributesOfItem(at), Platform::NSFileSize);
}

qint64 SecureFileManager::fileSizeAtPath(const Path& path)
{
    return sizeAttribute(path, attributesOfItem(path), Platform::NSFileSize);
}

qint64 SecureFileManager::freeContainerSpace(const Path& at)
{
    return sizeAttribute(at, attributesOfFileSystem(at), Platform::NSFileSystemFreeSize);
}

qint64 SecureFileManager::totalContainerCapacity(const Path& at)
{
    return sizeAttribute(at, attributesOfFileSystem(at), Platform::NSFileSystemSize);
}

qint64 SecureFileManager::folderSizeAtPath(const Path& path)
{
    QList<Path> children;
    try {
        // Only direct children are listed, because the recursion below visits the subfolders;
        // listing descendants here would count them twice.
        children = contentsOfDirectory(path, QStringList{Platform::NSURLFileAllocatedSizeKey},
                                       NSDirectoryEnumerationOptions::skipsSubdirectoryDescendants);
    } catch (const std::exception&) {
        return 0; // An unreadable folder counts as empty, by contract.
    }
    qint64 total = 0;
    for (const Path& child : children) {
        if (child.isFolder())
            total += folderSizeAtPath(child);
        else
            total += child.withSecurityScope([&] { return Fundrel::fileAllocatedSize(child.url()).value_or(0); });
    }
    return total;
}

} // namespace CoreFileSystem
