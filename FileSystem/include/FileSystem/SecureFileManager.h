#pragma once

#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManagerError.h>

#include <Platform/Files/FileManager.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

namespace CoreFileSystem {

using Platform::NSDirectoryEnumerationOptions;
using Platform::URLResourceValues;

/// The platform's file operations on Paths, each with the Path's security scope open for the
/// length of the call and, for reading a folder's content or changing an item, inside the
/// coordinated access of SecureAccess.h with a fixed option (listing: reading 1; removal:
/// writing 1; destination of copies and moves: 2; creation and attributes: 8; resource
/// values: 16).
///
/// Synchronous, on the caller's thread; stateless apart from its platform file manager, so any
/// instance may be used from any thread. Platform and coordination failures are thrown
/// unchanged (`Platform::NSErrorException`); the layer's own are `SecureFileManagerError`.
/// Nothing here follows a symbolic link out of the folder it works in, and existence is asked
/// of the entry itself (a dangling link exists and can be removed).
class SecureFileManager {
public:
    using Error = SecureFileManagerError;
    class DirectoryEnumerator;

    /// An instance over a platform file manager of its own.
    SecureFileManager();
    /// An instance over the given platform file manager (tests inject failures this way).
    explicit SecureFileManager(std::shared_ptr<Platform::FileManager> fileManager);
    virtual ~SecureFileManager();

    /// The shared instance over the process's default file manager, made once on first use.
    static SecureFileManager& default_();

    const std::shared_ptr<Platform::FileManager>& fileManager() const { return m_fileManager; }

    // Platform operations.
    virtual void startDownloadingUbiquitousItem(const Path& path);
    virtual void evictUbiquitousItem(const Path& path);
    /// Writes the file atomically; false when it could not be created (only coordination throws).
    virtual bool createFile(const Path& path, const std::optional<QByteArray>& contents = {},
                            const QVariantMap& attributes = {});
    virtual void setAttributes(const QVariantMap& attributes, const Path& path);
    /// A link at `link` whose stored target is `destination` relative to the link's folder.
    virtual void createRelativeSymbolicLink(const Path& link, const Path& destination);
    /// Transfers to a destination that must not exist yet.
    virtual void copyItem(const Path& at, const Path& to);
    virtual void moveItem(const Path& at, const Path& to);
    /// None when the platform gives no enumerator.
    virtual std::unique_ptr<DirectoryEnumerator> enumerator(const Path& at, const std::optional<QStringList>& keys,
                                                            NSDirectoryEnumerationOptions options,
                                                            Platform::DirectoryErrorHandler errorHandler = {});
    virtual QVariantMap attributesOfItem(const Path& path);
    virtual QVariantMap attributesOfFileSystem(const Path& path);
    /// (exists, is a folder); never fails.
    virtual std::pair<bool, bool> fileExistsAndItsFolder(const Path& path);
    virtual bool fileExists(const Path& path);
    virtual bool fileDoesNotExist(const Path& path);
    /// The folder's children by name; each Path's relative path is its bare name.
    virtual QList<Path> contentsOfDirectory(const Path& path);
    /// The folder's children by URL (the is-directory key is always prefetched); relative paths
    /// are below the security scope.
    virtual QList<Path> contentsOfDirectory(const Path& at, const std::optional<QStringList>& keys,
                                            NSDirectoryEnumerationOptions options);
    /// Every item below the folder; relative paths are the subpaths.
    virtual QList<Path> subpathsOfDirectory(const Path& path);
    /// Removes the item (a folder with its content); nothing there is no error.
    virtual void removeItem(const Path& path);
    /// Creates the folder with its missing parents.
    virtual void createDirectory(const Path& path, bool withIntermediateDirectories, const QVariantMap& attributes = {});
    virtual void setResourceValues(const URLResourceValues& values, const Path& path);

    /// Makes sure a folder exists: nothing happens when any item is there; otherwise the folder
    /// is made with its parents and given the resource values (by default excluded from backup,
    /// not hidden). When either step fails, the folders this call made are removed again while
    /// they are still empty, and the error is thrown.
    void createFolderAtPathIfNeeded(const Path& path, const QVariantMap& attributes = {},
                                    const std::optional<URLResourceValues>& urlResourceValues = {});

    // Directory enumerator.

    /// The direct children of the folder, hidden ones included unless asked to skip them.
    /// Throws the access's failure, or `unableToCreateFolderEnumerator`.
    std::unique_ptr<DirectoryEnumerator> defaultFolderEnumerator(const Path& path, bool skipsHiddenFiles = false);

    // Folder maintenance.

    /// Whether the folder holds nothing but the ignored names. A missing folder holds nothing;
    /// a listing that fails is thrown, never taken for an empty folder.
    bool folderIsEmpty(const Path& path, const QStringList& ignoringNodes = {});
    /// Removes the folder (or, for a file's Path, its folder) when it holds nothing but ignored
    /// names, then its emptied parents while they lie strictly below `recursionLimit`
    /// (compared by components); the limit itself and anything outside it are never removed.
    /// Stops silently at the first failure.
    void deleteFolderIfEmpty(const Path& path, const std::optional<Path>& recursionLimit = {},
                             const QStringList& ignoredNodes = {});
    /// Removes every child of the folder; throws `unableToDelete` with every failure, a failed
    /// listing included, after all children were tried.
    void deleteContentsOfFolder(const Path& path);
    /// Removes the item, or when that fails, its content.
    void deleteFolderOrContent(const Path& path);
    /// Removes every child but `exceptFor`; failures are ignored.
    void deleteContent(const Path& in, const std::optional<Path>& exceptFor = {});

    // Copying, moving, free names and sizes.

    /// With `override`, an existing destination is replaced only once the new item is complete
    /// (transferred under a temporary name, then renamed over it), so a failed transfer keeps it.
    void copyItem(const Path& at, const Path& to, bool createIntermediateFolders, bool override);
    void moveItem(const Path& at, const Path& to, bool createIntermediateFolders, bool override);
    /// Transfers the folder's children into the target folder under free names.
    void copyFiles(const Path& fromDirectory, const Path& targetFolder);
    void moveFiles(const Path& fromDirectory, const Path& targetFolder);
    /// Transfers what the enumerator lists; with `flatten`, folders are skipped. A link is
    /// transferred as its target, under the target's name; a link that does not resolve, or
    /// resolves outside the listed folder, stops the transfer with `unableToMovePathSymlinkIsBroken`.
    void copyFiles(DirectoryEnumerator& enumerator, const Path& targetFolder, bool flatten);
    void moveFiles(DirectoryEnumerator& enumerator, const Path& targetFolder, bool flatten);
    /// The Path itself when nothing is there, else the first free "name N.ext" (N from 2).
    Path firstAvailableName(const Path& path);
    /// Whether `otherPath` is named as an alternative ("name N.ext") of `originalFilePath` in
    /// the same folder (case-insensitive).
    bool isCandidateForAlternativeName(const Path& originalFilePath, const Path& otherPath);
    qint64 allocatedSpace(const Path& at);
    qint64 freeContainerSpace(const Path& at);
    qint64 totalContainerCapacity(const Path& at);
    qint64 fileSizeAtPath(const Path& path);
    /// The allocated sizes of every file in the tree; unreadable parts count 0. Never fails.
    qint64 folderSizeAtPath(const Path& path);

    // Cloud items (never fail).
    bool cloudPathExistsRemotely(const Path& path);
    bool cloudPathExistsLocally(const Path& path);

private:
    enum class Transfer { copy, move };
    void transfer(Transfer kind, const Path& at, const Path& to, bool createIntermediateFolders, bool override);
    void transferFiles(Transfer kind, DirectoryEnumerator& enumerator, const Path& targetFolder, bool flatten);
    void platformTransfer(Transfer kind, const QUrl& from, const QUrl& to);
    /// Removes an item that exists, under a coordinated deletion; throws the platform's error.
    void removeExisting(const Path& path);
    qint64 sizeAttribute(const Path& path, const QVariantMap& attributes, const QString& key);
    Path listedByName(const Path& folder, const QString& name);
    Path listedByURL(const Path& folder, const QUrl& url);

    std::shared_ptr<Platform::FileManager> m_fileManager;
};

/// Walks a folder's items one at a time as Paths that keep the folder's security scope and
/// location. Each step opens the folder's scope for itself; none is held between steps. Driven
/// by one caller at a time.
class SecureFileManager::DirectoryEnumerator {
public:
    DirectoryEnumerator(Path path, std::shared_ptr<Platform::FileManager> fileManager,
                        std::unique_ptr<Platform::DirectoryEnumerator> directoryEnumerator);

    const Path& path() const { return m_path; }
    /// The next item, or none when the walk is over (or a step failed); never throws.
    std::optional<Path> next();
    /// What ended the walk early, if anything did: a step's failure or a folder that could not
    /// be read. A walk with a failure did not list everything.
    std::optional<Platform::NSError> failure() const;

private:
    Path m_path;
    std::shared_ptr<Platform::FileManager> m_fileManager;
    std::unique_ptr<Platform::DirectoryEnumerator> m_directoryEnumerator;
    std::optional<Platform::NSError> m_stepFailure;
};

} // namespace CoreFileSystem
