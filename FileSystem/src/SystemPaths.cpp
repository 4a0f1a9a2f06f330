/*
 * Collects the well-known system folders once, each as a plain path string and as a folder Path
 * tagged with its FileLocation. The constructor fills the strings in its initialiser list and
 * derives the Paths from them in its body, so a string has to be set before its Path is built.
 * SystemPath() hands out the one shared instance.
 */
#include <FileSystem/SystemPaths.h>

#include <Platform/Files/SystemDirectories.h>

namespace CoreFileSystem {

namespace {

// Each folder is its own security scope: the same URL serves as item and as scope, and the
// relative path is therefore empty.
Path systemFolder(const QString& directory, FileLocation location)
{
    // The slash marks the URL as a folder and is not doubled: /tmp and /tmp/ both give /tmp/.
    const QUrl url = QUrl::fromLocalFile(directory.endsWith(u'/') ? directory : directory + u'/');
    return Path(Path::Kind::folder, filePath(url), QString(), url, url, location);
}

} // namespace

// The container folders are fixed strings and are used as written. The home, caches, support,
// documents and temporary folders come from the platform and have their symbolic links resolved,
// so later path comparisons use the resolved form.
SystemPaths::SystemPaths()
    : m_authorizediCloudContainerDirectory(QStringLiteral("/var/mobile/Library/Mobile Documents/com~apple~CloudDocs"))
    , m_authorizedThirdPartyCloudContainerDirectory(QStringLiteral("/var/mobile/Library/CloudStorage"))
    , m_authorizedExternalDriveContainerDirectory(QStringLiteral("/var/mobile/Library/LiveFiles/com.apple.filesystems.userfsd"))
    , m_authorizedSMBServerContainerDirectory(QStringLiteral("/var/mobile/Library/LiveFiles/com.apple.filesystems.smbclientd"))
    , m_authorizedSharedContainerDirectory(QStringLiteral("/var/mobile/Containers/Shared"))
    , m_homeDirectory(Platform::resolvingSymlinksInPath(Platform::homeDirectory()))
    , m_cachesDirectory(Platform::resolvingSymlinksInPath(Platform::userCachesDirectory()))
    , m_applicationSupportDirectory(Platform::resolvingSymlinksInPath(Platform::userApplicationSupportDirectory()))
    , m_documentsDirectory(Platform::resolvingSymlinksInPath(Platform::userDocumentsDirectory()))
    , m_temporaryDirectory(Platform::resolvingSymlinksInPath(Platform::temporaryDirectory()))
{
    m_authorizediCloudContainerPath = systemFolder(m_authorizediCloudContainerDirectory, FileLocation::iCloud);
    m_authorizedThirdPartyCloudContainerPath = systemFolder(m_authorizedThirdPartyCloudContainerDirectory, FileLocation::thirdPartyCloud);
    m_authorizedExternalDriveContainerPath = systemFolder(m_authorizedExternalDriveContainerDirectory, FileLocation::externalDrive);
    m_authorizedSMBServerContainerPath = systemFolder(m_authorizedSMBServerContainerDirectory, FileLocation::SMBServer);
    m_authorizedSharedContainerPath = systemFolder(m_authorizedSharedContainerDirectory, FileLocation::sharedContainer);
    m_homePath = systemFolder(m_homeDirectory, FileLocation::local);
    m_cachesPath = systemFolder(m_cachesDirectory, FileLocation::local);
    m_applicationSupportPath = systemFolder(m_applicationSupportDirectory, FileLocation::local);
    m_documentsPath = systemFolder(m_documentsDirectory, FileLocation::local);
    m_temporaryPath = systemFolder(m_temporaryDirectory, FileLocation::local);
}

SystemPaths& SystemPath()
{
    // Built on the first call, and the folders are not looked up again while the process runs.
    static SystemPaths instance;
    return instance;
}

} // namespace CoreFileSystem
