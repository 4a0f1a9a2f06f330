/*
 * Serves a book that already lies unpacked in a folder. The factory requires a local directory,
 * lists its items on a detached task and keeps them in a map by relative path. Listing and lookup
 * work from that map, so an item added later is not found, while the bytes are read from disk at
 * each request.
 */
#include <ComicEPUBSupport/ePUBFolderWrapper.h>
#include <ComicEPUBSupport/ePUBFileDecompressor.h>

#include <Fundrel/URLResources.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Files/FileCoordinator.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace ComicEPUBSupport {

using CoreFileSystem::Path;

namespace {

// The item's real location (links followed) must be the folder itself or below it.
bool staysInside(const QString& item, const QString& folder) {
    // canonicalFilePath is empty for what does not exist, a dangling link included, so such an
    // item is refused.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realItem = QFileInfo(item).canonicalFilePath();
    // The added slash keeps siblings apart: /b/book2/x starts with /b/book, but not with /b/book/.
    return !realFolder.isEmpty() && !realItem.isEmpty() &&
           (realItem == realFolder || realItem.startsWith(realFolder + u'/'));
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Platform::NSErrorException(Platform::NSError(
            QStringLiteral("NSCocoaErrorDomain"), 260,
            {{Platform::NSLocalizedDescriptionKey, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())}}));
    }
    QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and may return only part of the file, so the error
    // state is asked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        throw Platform::NSErrorException(Platform::NSError(
            QStringLiteral("NSCocoaErrorDomain"), 256,
            {{Platform::NSLocalizedDescriptionKey, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())}}));
    }
    return bytes;
}

} // namespace

ePUBFolderWrapper::ePUBFolderWrapper(Path path, CoreFileSystem::SecureFileManager& fileManager,
                                     QHash<QString, Path> subPaths)
    : m_path(std::move(path)), m_fileManager(fileManager), m_subPaths(std::move(subPaths)) {}

Platform::Async<std::shared_ptr<ePUBFolderWrapper>> ePUBFolderWrapper::make(Path path,
                                                                            CoreFileSystem::SecureFileManager& fileManager) {
    if (!Fundrel::isLocalDirectory(path.url())) {
        throw Error::invalidFormat();
    }
    // The task gets a copy of the path but only a pointer to the manager, which has to live until
    // the listing is done.
    auto* manager = &fileManager;
    auto list = [path, manager] {
        QHash<QString, Path> items;
        for (const Path& item : manager->subpathsOfDirectory(path)) {
            items.insert(item.relativePath(), item);
        }
        return items;
    };
    QHash<QString, Path> subPaths;
    bool listed = true;
    try {
        subPaths = co_await Platform::Task<QHash<QString, Path>>::detached(list);
    } catch (...) {
        listed = false;
    }
    if (!listed) {
        throw Error::unableToCalculateContent();
    }
    co_return std::shared_ptr<ePUBFolderWrapper>(new ePUBFolderWrapper(std::move(path), fileManager, std::move(subPaths)));
}

QString ePUBFolderWrapper::filePath() const {
    return m_path.absolutePath();
}

Platform::Async<void> ePUBFolderWrapper::extractEPUB(QString destinationFolder) {
    const auto destination = Path::fromFolderURL(QUrl::fromLocalFile(destinationFolder));
    m_fileManager.copyFiles(m_path, destination);
    co_return;
}

QStringList ePUBFolderWrapper::content() {
    // The keys come out of a hash in no fixed order; a caller that needs one must sort them.
    return m_subPaths.keys();
}

std::optional<Path> ePUBFolderWrapper::itemAt(const QString& archivePath) const {
    // The exact spelling wins where a folder holds both Unicode forms of a name. Only if it is
    // absent are all keys compared by normalized form.
    if (const auto found = m_subPaths.find(archivePath); found != m_subPaths.end()) {
        return found.value();
    }
    for (auto it = m_subPaths.begin(); it != m_subPaths.end(); ++it) {
        if (isSameBookPath(it.key(), archivePath)) {
            return it.value();
        }
    }
    return std::nullopt;
}

Platform::Async<QByteArray> ePUBFolderWrapper::dataFile(QString archivePath) {
    const std::optional<Path> item = itemAt(archivePath);
    // Checked at each read and not at listing time, because a link may have been changed since. An
    // item outside the folder gives the same error as an unknown path.
    if (!item || !staysInside(item->absolutePath(), m_path.absolutePath())) {
        throw Error::archivedFileNotFound(archivePath);
    }
    const QString file = item->absolutePath();
    co_return item->secureRead(Platform::NSFileCoordinatorReadingOptions::withoutChanges,
                               [file] { return readWhole(file); });
}

} // namespace ComicEPUBSupport
