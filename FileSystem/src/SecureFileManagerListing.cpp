/*
 * Lists folders and turns the names or URLs that the platform returns into Path values. The
 * contents and subpath methods gather their whole list within one coordinated read. The enumerator
 * is lazy: each next() takes a coordinated read of its own and produces one item. Since next()
 * gives no value both at the end and after a failure, a caller that needs a complete listing must
 * ask failure() once the loop is over.
 */
#include <FileSystem/SecureFileManager.h>

#include <Fundrel/URLResources.h>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorReadingOptions;

// Items of a listing keep the listed folder's scope and location; they are not classified
// again. Their kind is what is on disk, a link counting as a file.

Path SecureFileManager::listedByName(const Path& folder, const QString& name)
{
    const QString base = folder.absolutePath();
    // The root is the one base that already ends in a slash. Treating it as empty makes the name
    // etc in / become /etc and not //etc.
    const QString itemPath = (base == u"/" ? QString() : base) + u'/' + name;
    const QUrl itemURL = QUrl::fromLocalFile(itemPath);
    const bool isFolder = Fundrel::isLocalDirectory(itemURL);
    // For a subpath listing the name can span several folders, such as a/b.txt, and it is kept
    // whole as the relative path.
    QString relative = name;
    if (relative.isEmpty() && !isFolder)
        relative = itemURL.fileName();
    return Path(isFolder ? Path::Kind::folder : Path::Kind::file, filePath(itemURL), relative, itemURL,
                folder.securityScopeURL(), folder.location());
}

Path SecureFileManager::listedByURL(const Path& folder, const QUrl& url)
{
    const bool isFolder = Fundrel::isLocalDirectory(url);
    return Path(isFolder ? Path::Kind::folder : Path::Kind::file, filePath(url),
                Path::relativePathOf(url, folder.securityScopeURL(), !isFolder), url, folder.securityScopeURL(),
                folder.location());
}

QList<Path> SecureFileManager::contentsOfDirectory(const Path& path)
{
    // The items are built inside the lambda as well, because finding out their kind looks at the
    // disk and needs the same access.
    return path.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
        QList<Path> items;
        for (const QString& name : m_fileManager->contentsOfDirectory(path.absolutePath()))
            items.append(listedByName(path, name));
        return items;
    });
}

QList<Path> SecureFileManager::contentsOfDirectory(const Path& at, const std::optional<QStringList>& keys,
                                                   NSDirectoryEnumerationOptions options)
{
    // The directory key is added only when missing, so a caller that names it does not request it
    // twice. Without a key list it is the single key requested.
    QStringList prefetched = keys.value_or(QStringList());
    if (!prefetched.contains(Platform::NSURLIsDirectoryKey))
        prefetched.append(Platform::NSURLIsDirectoryKey);
    return at.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
        QList<Path> items;
        for (const QUrl& url : m_fileManager->contentsOfDirectory(at.url(), prefetched, options))
            items.append(listedByURL(at, url));
        return items;
    });
}

QList<Path> SecureFileManager::subpathsOfDirectory(const Path& path)
{
    return path.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
        QList<Path> items;
        for (const QString& subpath : m_fileManager->subpathsOfDirectory(path.absolutePath()))
            items.append(listedByName(path, subpath));
        return items;
    });
}

// The coordinated read covers only the creation of the enumerator; the steps take their own. The
// result is null when the platform supplies no enumerator, so callers have to check it. The error
// handler is moved into the platform call and cannot be used again afterwards.
std::unique_ptr<SecureFileManager::DirectoryEnumerator>
SecureFileManager::enumerator(const Path& at, const std::optional<QStringList>& keys,
                              NSDirectoryEnumerationOptions options, Platform::DirectoryErrorHandler errorHandler)
{
    return at.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&]() -> std::unique_ptr<DirectoryEnumerator> {
        auto platform = m_fileManager->enumerator(at.url(), keys.value_or(QStringList()), options, std::move(errorHandler));
        if (!platform)
            return nullptr;
        return std::make_unique<DirectoryEnumerator>(at, m_fileManager, std::move(platform));
    });
}

std::unique_ptr<SecureFileManager::DirectoryEnumerator> SecureFileManager::defaultFolderEnumerator(const Path& path,
                                                                                                  bool skipsHiddenFiles)
{
    // Only the direct children of the folder are listed, without going down into subfolders.
    NSDirectoryEnumerationOptions options = NSDirectoryEnumerationOptions::skipsSubdirectoryDescendants;
    if (skipsHiddenFiles)
        options = options | NSDirectoryEnumerationOptions::skipsHiddenFiles;
    auto listing = enumerator(path, QStringList{Platform::NSURLIsDirectoryKey}, options);
    // A null result becomes an exception here, which lets callers such as copyFiles dereference
    // the listing without a check.
    if (!listing)
        throw Error::unableToCreateFolderEnumerator(path.absolutePath());
    return listing;
}

// Keeps its own Path and a share in the platform manager, so the enumerator does not depend on the
// SecureFileManager that created it staying alive.
SecureFileManager::DirectoryEnumerator::DirectoryEnumerator(Path path, std::shared_ptr<Platform::FileManager> fileManager,
                                                           std::unique_ptr<Platform::DirectoryEnumerator> directoryEnumerator)
    : m_path(std::move(path)), m_fileManager(std::move(fileManager)), m_directoryEnumerator(std::move(directoryEnumerator))
{
}

std::optional<Path> SecureFileManager::DirectoryEnumerator::next()
{
    // A failed step is final: later calls return no value and do not touch the platform enumerator
    // again.
    if (m_stepFailure)
        return std::nullopt;
    try {
        return m_path.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&]() -> std::optional<Path> {
            const std::optional<QUrl> url = m_directoryEnumerator->nextObject();
            if (!url)
                return std::nullopt;
            // Dot segments are resolved before the paths are derived, so /a/./b/../c is reported
            // as /a/c.
            const QUrl standardized = url->adjusted(QUrl::NormalizePathSegments);
            const bool isFolder = Fundrel::isLocalDirectory(standardized);
            return Path(isFolder ? Path::Kind::folder : Path::Kind::file, filePath(standardized),
                        Path::relativePathOf(standardized, m_path.securityScopeURL(), !isFolder), standardized,
                        m_path.securityScopeURL(), m_path.location());
        });
    } catch (...) {
        // The exception is stored and not passed on, so a loop over next() simply ends.
        // transferFiles relies on this and throws the stored failure after its loop.
        m_stepFailure = Platform::bridgeError(std::current_exception());
        return std::nullopt;
    }
}

std::optional<Platform::NSError> SecureFileManager::DirectoryEnumerator::failure() const
{
    // A failure caught in next() takes precedence over one recorded by the platform enumerator.
    return m_stepFailure ? m_stepFailure : m_directoryEnumerator->failure();
}

} // namespace CoreFileSystem
