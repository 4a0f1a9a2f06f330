#pragma once

#include <Platform/Files/ResourceValues.h>
#include <Platform/NSError.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <Platform/Files/OptionSet.h>

namespace Platform {

// Attribute keys of items and volumes.
inline const QString NSFileSize = QStringLiteral("NSFileSize");
inline const QString NSFileType = QStringLiteral("NSFileType");
inline const QString NSFileTypeRegular = QStringLiteral("NSFileTypeRegular");
inline const QString NSFileTypeDirectory = QStringLiteral("NSFileTypeDirectory");
inline const QString NSFileTypeSymbolicLink = QStringLiteral("NSFileTypeSymbolicLink");
inline const QString NSFileTypeUnknown = QStringLiteral("NSFileTypeUnknown");
inline const QString NSFileModificationDate = QStringLiteral("NSFileModificationDate");
inline const QString NSFilePosixPermissions = QStringLiteral("NSFilePosixPermissions");
inline const QString NSFileSystemNumber = QStringLiteral("NSFileSystemNumber");
inline const QString NSFileSystemFileNumber = QStringLiteral("NSFileSystemFileNumber");
inline const QString NSFileSystemSize = QStringLiteral("NSFileSystemSize");
inline const QString NSFileSystemFreeSize = QStringLiteral("NSFileSystemFreeSize");
inline const QString NSFileSystemNodes = QStringLiteral("NSFileSystemNodes");
inline const QString NSFileSystemFreeNodes = QStringLiteral("NSFileSystemFreeNodes");

// Resource keys that listings may prefetch (the values themselves are read by their getters).
inline const QString NSURLIsDirectoryKey = QStringLiteral("NSURLIsDirectoryKey");
inline const QString NSURLFileAllocatedSizeKey = QStringLiteral("NSURLFileAllocatedSizeKey");

/// The platform's directory-enumeration options.
struct NSDirectoryEnumerationOptions : OptionSet<NSDirectoryEnumerationOptions> {
    using OptionSet::OptionSet;
    static const NSDirectoryEnumerationOptions skipsSubdirectoryDescendants; // 1
    static const NSDirectoryEnumerationOptions skipsPackageDescendants;      // 2
    static const NSDirectoryEnumerationOptions skipsHiddenFiles;             // 4
};
inline constexpr NSDirectoryEnumerationOptions NSDirectoryEnumerationOptions::skipsSubdirectoryDescendants{1};
inline constexpr NSDirectoryEnumerationOptions NSDirectoryEnumerationOptions::skipsPackageDescendants{2};
inline constexpr NSDirectoryEnumerationOptions NSDirectoryEnumerationOptions::skipsHiddenFiles{4};

/// Walks a folder tree one item at a time, forward only; driven by one caller at a time.
class DirectoryEnumerator {
public:
    virtual ~DirectoryEnumerator() = default;
    /// The next item's URL (folders with a trailing slash), or none when the walk is over.
    virtual std::optional<QUrl> nextObject() = 0;
    /// The first failure met while walking (a folder that could not be opened or read), if any.
    /// A walk that ended on a failure did not see everything.
    virtual std::optional<NSError> failure() const = 0;
};

/// Asked about each failure of a walk; answers whether to go on.
using DirectoryErrorHandler = std::function<bool(const QUrl&, const NSError&)>;

/// The platform's file manager: file operations on paths and file URLs.
///
/// Failures are thrown as the platform's file errors (`NSErrorException`, FileErrors.h).
/// Nothing follows a symbolic link inside a tree it walks, copies or removes: links are
/// listed, copied and removed as links. Existence is asked without following a final link
/// (a dangling link exists). Stateless; used from any thread. Every operation is virtual so
/// that tests can inject failures.
class FileManager {
public:
    virtual ~FileManager() = default;

    /// The process-wide manager.
    static std::shared_ptr<FileManager> defaultManager();

    /// Whether an item (of any kind, a dangling link included) is at the path.
    virtual bool fileExists(const QString& path) const;
    /// The same; `isDirectory` tells whether the item is, or links to, a folder.
    virtual bool fileExists(const QString& path, bool* isDirectory) const;

    /// Writes a new file atomically (temporary file, then rename), replacing what is there.
    /// Honours `NSFilePosixPermissions`. False when it could not be written.
    virtual bool createFile(const QString& path, const std::optional<QByteArray>& contents,
                            const QVariantMap& attributes);
    /// Applies `NSFilePosixPermissions` and `NSFileModificationDate`; other keys are ignored.
    virtual void setAttributes(const QVariantMap& attributes, const QString& path);
    virtual void createSymbolicLink(const QString& path, const QString& destination);

    /// Copies an item (a folder with its content) to a destination that must not exist yet.
    /// The copy is made under a temporary name beside the destination and renamed into place,
    /// so a failed copy leaves nothing at the destination.
    virtual void copyItem(const QUrl& source, const QUrl& destination);
    /// Moves an item to a destination that must not exist yet (across volumes: copy, then remove).
    virtual void moveItem(const QUrl& source, const QUrl& destination);
    /// Puts `replacement` in the place of `original` in one step and removes the old item;
    /// when that fails, `original` is left as it was.
    virtual void replaceItem(const QUrl& original, const QUrl& replacement);
    /// Removes the item; a folder with everything in it.
    virtual void removeItem(const QUrl& url);
    /// Removes a folder only while it is empty (else the platform's error).
    virtual void removeEmptyDirectory(const QString& path);

    /// Creates the folder; with `intermediates`, missing parents too, and an existing folder is
    /// no error, also one that another caller makes meanwhile. Returns the folders this call
    /// created, outermost first. On failure, what the
    /// call had created is removed again.
    virtual QStringList createDirectory(const QString& path, bool intermediates, const QVariantMap& attributes);

    /// A walker over the folder's tree; none for a URL that is not a file URL.
    virtual std::unique_ptr<DirectoryEnumerator> enumerator(const QUrl& url, const QStringList& keys,
                                                            NSDirectoryEnumerationOptions options,
                                                            DirectoryErrorHandler errorHandler);
    /// The names of the folder's direct children, in the file system's order.
    virtual QStringList contentsOfDirectory(const QString& path) const;
    /// The URLs of the folder's direct children (folders with a trailing slash).
    virtual QList<QUrl> contentsOfDirectory(const QUrl& url, const QStringList& keys,
                                            NSDirectoryEnumerationOptions options) const;
    /// Every item below the folder, as paths relative to it; links are not entered.
    virtual QStringList subpathsOfDirectory(const QString& path) const;

    /// The item's attributes (of a link itself, not its target).
    virtual QVariantMap attributesOfItem(const QString& path) const;
    /// The attributes of the volume that holds the item.
    virtual QVariantMap attributesOfFileSystem(const QString& path) const;

    /// Writes resource values to the item (ResourceValues.h).
    virtual void setResourceValues(const URLResourceValues& values, const QUrl& url);
};

} // namespace Platform
