#pragma once

#include <Platform/Files/FileErrors.h>
#include <Platform/Files/FileManager.h>

#include <QSet>

namespace CoreFileSystem::Testing {

/// A platform file manager that fails chosen operations on chosen paths, since the tests run
/// as a user whom the file system cannot refuse.
class FailingFileManager : public Platform::FileManager {
public:
    QSet<QString> failRemoving;       // removeItem and removeEmptyDirectory of these paths
    QSet<QString> failListing;        // enumerators over these folders break off at once
    QSet<QString> failResourceValues; // setResourceValues of these paths
    QSet<QString> failReplacing;      // replaceItem of these originals
    QSet<QString> failTransferring;   // copyItem and moveItem to these destinations

    void removeItem(const QUrl& url) override
    {
        failIf(failRemoving, url.toLocalFile());
        FileManager::removeItem(url);
    }
    void removeEmptyDirectory(const QString& path) override
    {
        failIf(failRemoving, path);
        FileManager::removeEmptyDirectory(path);
    }
    void setResourceValues(const Platform::URLResourceValues& values, const QUrl& url) override
    {
        failIf(failResourceValues, url.toLocalFile());
        FileManager::setResourceValues(values, url);
    }
    void replaceItem(const QUrl& original, const QUrl& replacement) override
    {
        failIf(failReplacing, original.toLocalFile());
        FileManager::replaceItem(original, replacement);
    }
    void copyItem(const QUrl& source, const QUrl& destination) override
    {
        failTransfer(source, destination);
        FileManager::copyItem(source, destination);
    }
    void moveItem(const QUrl& source, const QUrl& destination) override
    {
        failTransfer(source, destination);
        FileManager::moveItem(source, destination);
    }
    std::unique_ptr<Platform::DirectoryEnumerator> enumerator(const QUrl& url, const QStringList& keys,
                                                              Platform::NSDirectoryEnumerationOptions options,
                                                              Platform::DirectoryErrorHandler handler) override
    {
        if (failListing.contains(normalised(url.toLocalFile())))
            return std::make_unique<Broken>(normalised(url.toLocalFile()));
        return FileManager::enumerator(url, keys, options, std::move(handler));
    }

private:
    struct Broken : Platform::DirectoryEnumerator {
        explicit Broken(QString path) : error(Platform::fileError(EIO, Platform::FileAccess::reading, path)) {}
        std::optional<QUrl> nextObject() override { return std::nullopt; }
        std::optional<Platform::NSError> failure() const override { return error; }
        Platform::NSError error;
    };

    static QString normalised(QString path)
    {
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        return path;
    }
    static void failIf(const QSet<QString>& paths, const QString& path)
    {
        if (paths.contains(normalised(path)))
            Platform::throwFileError(EACCES, Platform::FileAccess::writing, normalised(path));
    }
    void failTransfer(const QUrl&, const QUrl& destination)
    {
        const QString path = normalised(destination.toLocalFile());
        // Transfers to a temporary sibling are judged by the name they will take.
        for (const QString& failing : failTransferring) {
            if (path == failing || (path.section(u'/', 0, -2) == failing.section(u'/', 0, -2)
                                    && path.section(u'/', -1).startsWith(u'.' + failing.section(u'/', -1) + ".kaviro-")))
                Platform::throwFileError(ENOSPC, Platform::FileAccess::writing, path);
        }
    }
};

} // namespace CoreFileSystem::Testing
