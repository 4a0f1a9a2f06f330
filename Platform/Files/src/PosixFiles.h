#pragma once

// Small POSIX helpers of the file manager: native paths, directory handles and tree work done
// relative to directory descriptors, so that nothing follows a link out of the tree.

#include <Platform/Files/UniqueFd.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <dirent.h>
#include <sys/stat.h>

namespace Platform::detail {

QByteArray nativePath(const QString& path);
/// The URL's local path without a trailing slash ("/" stays).
QString localPath(const QUrl& url);
QString parentPath(const QString& path);
QString lastComponent(const QString& path);

/// Owns a DIR* stream.
class DirHandle {
public:
    explicit DirHandle(DIR* dir = nullptr) : m_dir(dir) {}
    ~DirHandle() { if (m_dir) ::closedir(m_dir); }
    DirHandle(DirHandle&& other) noexcept : m_dir(other.m_dir) { other.m_dir = nullptr; }
    DirHandle& operator=(DirHandle&& other) noexcept
    {
        std::swap(m_dir, other.m_dir);
        return *this;
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    DIR* get() const { return m_dir; }
    explicit operator bool() const { return m_dir != nullptr; }

private:
    DIR* m_dir;
};

/// Opens a folder for listing without following a final link; errno is set on failure.
DirHandle openDirectoryAt(int parentFd, const char* name);

/// One entry read from a directory stream: the name, or the end (empty name), or a failure.
struct DirectoryEntry {
    QByteArray name;
    int error = 0;
};
DirectoryEntry readEntry(DIR* dir);

/// Removes `name` below the folder `parentFd`, a folder with its content; never follows links.
/// Throws the platform's error naming `displayPath`.
void removeTreeAt(int parentFd, const QByteArray& name, const QString& displayPath);

/// Copies the item `sourceName` below `sourceParentFd` to the new name `destinationName` below
/// `destinationParentFd` (links as links, folders with their content). Throws on failure,
/// leaving whatever was made for the caller to remove.
void copyTreeAt(int sourceParentFd, const QByteArray& sourceName, int destinationParentFd,
                const QByteArray& destinationName, const QString& sourceDisplay, const QString& destinationDisplay);

/// A fresh, unused name for a temporary sibling of `name`.
QByteArray temporarySiblingName(const QByteArray& name);

/// Writes every byte (retrying short and interrupted writes); 0, or the errno of the failure.
int writeAll(int fd, const char* data, qsizetype size);

/// Opens a folder (following links) to work relative to it; throws the platform's error.
UniqueFd openFolder(const QString& path, bool forWriting);

} // namespace Platform::detail
