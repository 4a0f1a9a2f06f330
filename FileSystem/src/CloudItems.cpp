/*
 * Translates cloud paths between a file's own name and its placeholder name, and tells whether a
 * cloud file is on the disk or still has to be fetched. Both existence checks map the given path
 * to its local or remote form first, so a caller may pass either. They then branch on the platform
 * version: before 17 the names found on the disk decide, from 17 on the item's download status
 * does.
 */
#include <FileSystem/CloudItems.h>
#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManager.h>

#include "CloudProbes.h"

#include <Platform/SystemVersion.h>

#include <Fundrel/StringPath.h>

namespace CoreFileSystem {

namespace {

// From version 17 the platform shows no placeholder files: a cloud file is itself even while
// its content is not on the disk.
bool placeholdersRetired()
{
    return Platform::SystemVersion::isAtLeast(17);
}

bool isiCloudFile(const Path& path)
{
    return path.isFile() && path.location() == FileLocation::iCloud;
}

} // namespace

QString iCloudRemoteFilename(const QString& name)
{
    if (hasPlaceholderForm(name))
        return name;
    // A leading dot is added only when there is none, so "a.txt" becomes ".a.txt.icloud".
    const QString hidden = name.startsWith(u'.') ? name : u'.' + name;
    return Fundrel::appendingPathExtension(hidden, QStringLiteral("icloud")).value_or(hidden);
}

QString iCloudLocalFileName(const QString& name)
{
    if (!hasPlaceholderForm(name))
        return name;
    return Fundrel::deletingSuffix(Fundrel::deletingPrefix(name, QStringLiteral(".")), QStringLiteral(".icloud"));
}

Path Path::asCloudLocalFile() const
{
    if (!isiCloudFile(*this) || !hasPlaceholderForm(lastPathComponent()))
        return *this;
    return deletingLastPathComponent().appendingFile(iCloudLocalFileName(lastPathComponent()));
}

Path Path::asCloudRemoteFile() const
{
    // Folders and paths outside iCloud have no placeholder form and come back unchanged.
    if (m_kind == Kind::folder || m_location != FileLocation::iCloud)
        return *this;
    const bool placeholder = hasPlaceholderForm(lastPathComponent());
    // With placeholders retired the remote form is the file's own name, so an old placeholder path
    // is turned back into it.
    if (placeholdersRetired())
        return placeholder ? asCloudLocalFile() : *this;
    if (placeholder)
        return *this;
    return deletingLastPathComponent().appendingFile(iCloudRemoteFilename(lastPathComponent()));
}

std::optional<Platform::NSError> Path::ubiquitousItemDownloadingError() const
{
    return withSecurityScope([&] { return CoreFileSystem::ubiquitousItemDownloadingError(m_url); });
}

bool SecureFileManager::cloudPathExistsLocally(const Path& path)
{
    if (!path.isCloud())
        return fileExists(path);
    const bool exists = fileExists(path.asCloudLocalFile());
    if (!placeholdersRetired())
        return exists;
    // Here the file is listed before its content arrives, so existence proves nothing without a
    // current status.
    return exists && path.withSecurityScope([&] { return isUbiquitousItemCurrent(path.url()); });
}

bool SecureFileManager::cloudPathExistsRemotely(const Path& path)
{
    if (!path.isCloud())
        return false;
    if (placeholdersRetired()) {
        if (!fileExists(path.asCloudLocalFile()))
            return false;
        const bool notDownloaded = path.isNotDownloaded();
        const bool downloading = path.withSecurityScope([&] { return ubiquitousItemIsDownloading(path.url()); });
        return notDownloaded || downloading;
    }
    const Path local = path.asCloudLocalFile();
    const Path remote = path.asCloudRemoteFile();
    // The local file wins: if both names exist, the item is not remote.
    if (fileExists(local))
        return false;
    if (fileExists(remote))
        return true;
    // Neither name is on the disk, yet a running download still counts as remote.
    return remote.withSecurityScope([&] { return ubiquitousItemIsDownloading(remote.url()); });
}

} // namespace CoreFileSystem
