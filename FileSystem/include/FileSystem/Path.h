#pragma once

#include <FileSystem/FileLocation.h>
#include <FileSystem/SecureAccess.h>

#include <Platform/NSError.h>

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <optional>

namespace CoreFileSystem {

/// The value that names one file or folder: its URL, the URL whose security scope grants
/// access to it, its path below that scope and where it lives.
///
/// An immutable value, safe to copy between threads. Derived Paths (appended, replaced,
/// parent) keep the receiver's security scope and location; only the factories from URLs,
/// paths and decoding classify a location. Operations that read the file system open the
/// scope's access for their own duration and close it on every way out; none throws unless
/// marked. Two Paths are equal when their absolute paths are.
class Path {
public:
    enum class Kind { file, folder };
    enum class State { unknown, local, downloading, remote };

    // Construction. "File" Paths with an empty relative path take the last path component
    // instead; folder Paths keep it empty.

    /// A file reached through the given security scope.
    static Path fromFileURL(const QUrl& fileURL, const QUrl& securityScopeURL);
    /// A folder reached through the given security scope.
    static Path fromFolderURL(const QUrl& folderURL, const QUrl& securityScopeURL);
    /// A file that is its own security scope.
    static Path fromFileURL(const QUrl& fileURL);
    /// A folder that is its own security scope.
    static Path fromFolderURL(const QUrl& folderURL);
    static Path fromFilePath(const QString& filePath);
    static Path fromFolderPath(const QString& folderPath);
    /// The item below a security-scoped container: a folder when it is one on disk, else a file.
    static Path fromRelativePath(const QString& relativePath, const QUrl& securityScopedContainerURL);
    static Path fromRelativePath(const QString& relativePath, const QString& securityScopedContainerPath);

    /// The process's temporary folder and home folder.
    static Path temporaryFolder();
    static Path homeFolder();

    // Derivation: nothing is created on disk. Names may hold "/" (several components) and are
    // appended as they are.

    Path appendingFolder(const QString& name) const;
    Path appendingFile(const QString& name) const;
    /// A folder when the new item is one on disk, else a file.
    Path appending(const QString& pathComponent) const;
    /// The item at `relativePath` below this Path's security scope.
    Path replacingRelativePath(const QString& relativePath) const;
    Path replacing(const QString& pathExtension) const;
    Path deletingLastPathComponent() const;
    /// This Path with its symbolic links followed; throws the error of the resolution.
    Path resolvingSymLinks() const;

    // Fields.
    Kind kind() const { return m_kind; }
    const QString& absolutePath() const { return m_absolutePath; }
    const QString& relativePath() const { return m_relativePath; }
    const QUrl& url() const { return m_url; }
    const QUrl& securityScopeURL() const { return m_securityScopeURL; }
    FileLocation location() const { return m_location; }

    // Questions; they never throw.
    bool isFile() const { return m_kind == Kind::file; }
    bool isFolder() const { return m_kind == Kind::folder; }
    bool isRoot() const { return m_relativePath.isEmpty(); }
    bool isCloud() const { return CoreFileSystem::isCloud(m_location); }
    State state() const;
    bool isLocal() const { return state() == State::local; }
    bool isRemote() const { return state() == State::remote; }
    bool isDownloading() const { return state() == State::downloading; }
    /// The item exists only remotely (cloud placeholder or not downloaded).
    bool isNotDownloaded() const;
    /// The item's content is on the disk.
    bool isDownloaded() const;
    bool isSymbolic() const;
    /// Whether the item, its links followed, exists; false for a dangling link.
    bool existsInFileSystem() const;
    QString resolvingSymlinksInPath() const;
    /// The URL with links followed; throws the error of the resolution.
    QUrl resolvingSymlinksURL() const;
    QString lastPathComponent() const;
    QString pathExtension() const;
    bool isFileURL() const { return m_url.isLocalFile(); }
    std::optional<QDateTime> creationDate() const;
    std::optional<QDateTime> attributeModificationDate() const;
    std::optional<QDateTime> contentModificationDate() const;
    std::optional<QDateTime> addedToDirectoryDate() const;
    std::optional<qint64> fileSize() const;
    std::optional<qint64> fileAllocatedSize() const;
    bool isLocalDirectory() const;
    bool isReadable() const;
    bool isHidden() const;
    bool isExcludedFromBackup() const;
    /// This absolute path with the other's removed from its front when it is a prefix there
    /// (not trimmed); always a value.
    std::optional<QString> relativeTo(const Path& path) const;
    /// Whether the URL names this item by the system's path comparison.
    bool isURL(const QUrl& url) const;
    QString debugDescription() const;

    // Cloud forms (CloudItems.h); they never throw.

    /// An iCloud placeholder file's plain form ('.Comic.cbz.icloud' gives 'Comic.cbz' in the
    /// same folder); any other Path unchanged.
    Path asCloudLocalFile() const;
    /// The form an iCloud file takes while not downloaded: its placeholder before system
    /// version 17, the file itself from 17 on; folders and other locations unchanged.
    Path asCloudRemoteFile() const;
    /// The error of the item's last download, if any.
    std::optional<Platform::NSError> ubiquitousItemDownloadingError() const;

    /// A bookmark of the item (PathCoding.h); none when it cannot be made (a missing item).
    std::optional<QByteArray> bookmarkData() const;
    std::optional<QByteArray> minimalBookmarkData() const;

    // Resource flags: a coordinated metadata write, made only when the flag changes. Throw
    // only the coordination's error.
    void setExcludedFromBackup(bool excludedFromBackup) const;
    void setHidden(bool hidden) const;

    // Security-scoped and coordinated access. The block runs on the calling thread with the
    // scope open; its value is returned and its error rethrown unchanged.

    /// Scope only, never coordinated.
    template <class Block> auto withSecurityScope(Block&& block) const
    {
        return getSecurityScope(m_securityScopeURL, std::forward<Block>(block));
    }
    /// The same as `withSecurityScope`.
    template <class Block> auto secureMetadataRead(Block&& block) const
    {
        return withSecurityScope(std::forward<Block>(block));
    }
    /// A coordinated read, skipped for a missing item, a folder or a cloud item not downloaded.
    template <class Block> auto secureRead(NSFileCoordinatorReadingOptions options, Block&& block) const
    {
        return CoreFileSystem::secureRead(m_url, m_securityScopeURL, readChoice(options), std::forward<Block>(block));
    }
    /// A coordinated write, skipped for a cloud item that is not downloaded.
    template <class Block> auto secureWrite(NSFileCoordinatorWritingOptions options, Block&& block) const
    {
        return CoreFileSystem::secureWrite(m_url, m_securityScopeURL, writeChoice(options), std::forward<Block>(block));
    }
    /// A coordinated write of metadata only (content-independent, 16).
    template <class Block> auto secureMetadataWrite(Block&& block) const
    {
        return secureWrite(NSFileCoordinatorWritingOptions::contentIndependentMetadataOnly, std::forward<Block>(block));
    }
    /// One coordinated access reading `read` and writing `write`, both scopes open. May also
    /// throw `SecureWriteError`.
    template <class Block>
    static auto secure(const Path& read, NSFileCoordinatorReadingOptions readOptions, const Path& write,
                       NSFileCoordinatorWritingOptions writeOptions, Block&& block)
    {
        const ReadFileCoordination readCoordination = read.readChoice(readOptions);
        const WriteFileCoordination writeCoordination = write.writeChoice(writeOptions);
        return CoreFileSystem::secureRead(read.m_url, read.m_securityScopeURL, readCoordination, write.m_url,
                                          write.m_securityScopeURL, writeCoordination, std::forward<Block>(block));
    }

    /// The coordination a read of this Path gets.
    ReadFileCoordination readChoice(NSFileCoordinatorReadingOptions options) const;
    /// The coordination a write of this Path gets.
    WriteFileCoordination writeChoice(NSFileCoordinatorWritingOptions options) const;

    friend bool operator==(const Path& a, const Path& b) { return a.m_absolutePath == b.m_absolutePath; }

    /// An empty Path that names nothing (an empty folder path); for containers that need a
    /// default value. Never pass one to an operation.
    Path() : Path(Kind::folder, {}, {}, {}, {}, FileLocation::local) {}

    /// Builds a Path from its parts as they are (no classification, no file-system access).
    Path(Kind kind, QString absolutePath, QString relativePath, QUrl url, QUrl securityScopeURL, FileLocation location);

    /// The relative-path rule: the item's path less the scope's path when that is a prefix,
    /// "/" trimmed from both ends; when empty and `fallback` holds, the last path component.
    static QString relativePathOf(const QUrl& item, const QUrl& scope, bool fallback);

private:
    static Path make(Kind kind, const QUrl& url, const QUrl& scope, bool fallback);
    Path derived(Kind kind, const QUrl& url, bool fallback) const;

    Kind m_kind;
    QString m_absolutePath;
    QString m_relativePath;
    QUrl m_url;
    QUrl m_securityScopeURL;
    FileLocation m_location;
};

size_t qHash(const Path& path, size_t seed = 0) noexcept;

/// The case names ("file", "folder"; "unknown", "local", "downloading", "remote").
QString rawValue(Path::Kind kind);
QString rawValue(Path::State state);
std::optional<Path::State> pathStateFromRawValue(const QString& rawValue);
constexpr bool isLocal(Path::State s) { return s == Path::State::local; }
constexpr bool isRemote(Path::State s) { return s == Path::State::remote; }
constexpr bool isDownloading(Path::State s) { return s == Path::State::downloading; }

/// The path of a file URL as the platform gives it: decoded, without a trailing slash.
QString filePath(const QUrl& url);

} // namespace CoreFileSystem

template <> struct std::hash<CoreFileSystem::Path> {
    size_t operator()(const CoreFileSystem::Path& path) const noexcept { return CoreFileSystem::qHash(path); }
};
