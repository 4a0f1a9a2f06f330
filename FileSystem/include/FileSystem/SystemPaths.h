#pragma once

#include <FileSystem/Path.h>

#include <QString>

namespace CoreFileSystem {

/// The folders against which URLs are classified, each as a directory string and as a folder
/// Path with a fixed location.
///
/// The five authorized containers keep the platform's literal paths; the process's own folders
/// are read from the system once, resolved: home, the XDG cache and data folders (caches and
/// application support), the documents folder and the temporary folder. The Paths are built
/// from the stored strings without classification. The shared instance is only read after it
/// is made; the setters exist for tests, which must not race them with readers.
class SystemPaths {
public:
    SystemPaths();

    const QString& authorizediCloudContainerDirectory() const { return m_authorizediCloudContainerDirectory; }
    void setAuthorizediCloudContainerDirectory(QString directory) { m_authorizediCloudContainerDirectory = std::move(directory); }
    const Path& authorizediCloudContainerPath() const { return m_authorizediCloudContainerPath; }
    void setAuthorizediCloudContainerPath(Path path) { m_authorizediCloudContainerPath = std::move(path); }

    const QString& authorizedThirdPartyCloudContainerDirectory() const { return m_authorizedThirdPartyCloudContainerDirectory; }
    void setAuthorizedThirdPartyCloudContainerDirectory(QString directory) { m_authorizedThirdPartyCloudContainerDirectory = std::move(directory); }
    const Path& authorizedThirdPartyCloudContainerPath() const { return m_authorizedThirdPartyCloudContainerPath; }
    void setAuthorizedThirdPartyCloudContainerPath(Path path) { m_authorizedThirdPartyCloudContainerPath = std::move(path); }

    const QString& authorizedExternalDriveContainerDirectory() const { return m_authorizedExternalDriveContainerDirectory; }
    void setAuthorizedExternalDriveContainerDirectory(QString directory) { m_authorizedExternalDriveContainerDirectory = std::move(directory); }
    const Path& authorizedExternalDriveContainerPath() const { return m_authorizedExternalDriveContainerPath; }
    void setAuthorizedExternalDriveContainerPath(Path path) { m_authorizedExternalDriveContainerPath = std::move(path); }

    const QString& authorizedSMBServerContainerDirectory() const { return m_authorizedSMBServerContainerDirectory; }
    void setAuthorizedSMBServerContainerDirectory(QString directory) { m_authorizedSMBServerContainerDirectory = std::move(directory); }
    const Path& authorizedSMBServerContainerPath() const { return m_authorizedSMBServerContainerPath; }
    void setAuthorizedSMBServerContainerPath(Path path) { m_authorizedSMBServerContainerPath = std::move(path); }

    const QString& authorizedSharedContainerDirectory() const { return m_authorizedSharedContainerDirectory; }
    void setAuthorizedSharedContainerDirectory(QString directory) { m_authorizedSharedContainerDirectory = std::move(directory); }
    const Path& authorizedSharedContainerPath() const { return m_authorizedSharedContainerPath; }
    void setAuthorizedSharedContainerPath(Path path) { m_authorizedSharedContainerPath = std::move(path); }

    const QString& homeDirectory() const { return m_homeDirectory; }
    void setHomeDirectory(QString directory) { m_homeDirectory = std::move(directory); }
    const Path& homePath() const { return m_homePath; }
    void setHomePath(Path path) { m_homePath = std::move(path); }

    const QString& cachesDirectory() const { return m_cachesDirectory; }
    void setCachesDirectory(QString directory) { m_cachesDirectory = std::move(directory); }
    const Path& cachesPath() const { return m_cachesPath; }
    void setCachesPath(Path path) { m_cachesPath = std::move(path); }

    const QString& applicationSupportDirectory() const { return m_applicationSupportDirectory; }
    void setApplicationSupportDirectory(QString directory) { m_applicationSupportDirectory = std::move(directory); }
    const Path& applicationSupportPath() const { return m_applicationSupportPath; }
    void setApplicationSupportPath(Path path) { m_applicationSupportPath = std::move(path); }

    const QString& documentsDirectory() const { return m_documentsDirectory; }
    void setDocumentsDirectory(QString directory) { m_documentsDirectory = std::move(directory); }
    const Path& documentsPath() const { return m_documentsPath; }
    void setDocumentsPath(Path path) { m_documentsPath = std::move(path); }

    const QString& temporaryDirectory() const { return m_temporaryDirectory; }
    void setTemporaryDirectory(QString directory) { m_temporaryDirectory = std::move(directory); }
    const Path& temporaryPath() const { return m_temporaryPath; }
    void setTemporaryPath(Path path) { m_temporaryPath = std::move(path); }

private:
    QString m_authorizediCloudContainerDirectory;
    Path m_authorizediCloudContainerPath;
    QString m_authorizedThirdPartyCloudContainerDirectory;
    Path m_authorizedThirdPartyCloudContainerPath;
    QString m_authorizedExternalDriveContainerDirectory;
    Path m_authorizedExternalDriveContainerPath;
    QString m_authorizedSMBServerContainerDirectory;
    Path m_authorizedSMBServerContainerPath;
    QString m_authorizedSharedContainerDirectory;
    Path m_authorizedSharedContainerPath;
    QString m_homeDirectory;
    Path m_homePath;
    QString m_cachesDirectory;
    Path m_cachesPath;
    QString m_applicationSupportDirectory;
    Path m_applicationSupportPath;
    QString m_documentsDirectory;
    Path m_documentsPath;
    QString m_temporaryDirectory;
    Path m_temporaryPath;
};

/// The shared instance, made once on first use (thread-safe).
SystemPaths& SystemPath();

} // namespace CoreFileSystem
