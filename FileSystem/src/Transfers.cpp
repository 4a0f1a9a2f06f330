#include <FileSystem/SecureFileManager.h>

#include "detail/FileURLs.h"

#include <Platform/Files/FileErrors.h>

#include <Fundrel/URLResources.h>

#include <QRandomGenerator>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorWritingOptions;

namespace {

/// A fresh name beside `path`, for a transfer that is renamed into place once it is complete.
Path temporarySibling(const Path& path)
{
    const QString name = QStringLiteral(".%1.kaviro-%2")
                             .arg(path.lastPathComponent().left(120))
                             .arg(QRandomGenerator::system()->generate64(), 0, 36);
    return path.deletingLastPathComponent().appendingFile(name);
}

} // namespace

void SecureFileManager::transfer(Transfer kind, const Path& at, const Path& to, bool createIntermediateFolders,
                                 bool override)
{
    if (createIntermediateFolders)
        createFolderAtPathIfNeeded(to.deletingLastPathComponent());
    if (!override || !fileExists(to)) {
        Path::secure(at, {}, to, NSFileCoordinatorWritingOptions::forMoving,
                     [&] { platformTransfer(kind, at.url(), to.url()); });
        return;
    }
    // The old destination stays until the new item is complete beside it; then one rename
    // puts the new one in its place.
    const Path temporary = temporarySibling(to);
    Path::secure(at, {}, to, NSFileCoordinatorWritingOptions::forMoving, [&] {
        platformTransfer(kind, at.url(), temporary.url());
        try {
            m_fileManager->replaceItem(to.url(), temporary.url());
        } catch (...) {
            try {
                if (kind == Transfer::copy)
                    m_fileManager->removeItem(temporary.url());
                else
                    m_fileManager->moveItem(temporary.url(), at.url());
            } catch (const std::exception&) {
                // The item stays under its temporary name rather than being lost; the
                // replacement's failure is what the caller is told.
            }
            throw;
        }
    });
}

void SecureFileManager::copyItem(const Path& at, const Path& to, bool createIntermediateFolders, bool override)
{
    transfer(Transfer::copy, at, to, createIntermediateFolders, override);
}

void SecureFileManager::moveItem(const Path& at, const Path& to, bool createIntermediateFolders, bool override)
{
    transfer(Transfer::move, at, to, createIntermediateFolders, override);
}

void SecureFileManager::copyFiles(const Path& fromDirectory, const Path& targetFolder)
{
    auto listing = defaultFolderEnumerator(fromDirectory);
    copyFiles(*listing, targetFolder, false);
}

void SecureFileManager::moveFiles(const Path& fromDirectory, const Path& targetFolder)
{
    auto listing = defaultFolderEnumerator(fromDirectory);
    moveFiles(*listing, targetFolder, false);
}

void SecureFileManager::copyFiles(DirectoryEnumerator& enumerator, const Path& targetFolder, bool flatten)
{
    transferFiles(Transfer::copy, enumerator, targetFolder, flatten);
}

void SecureFileManager::moveFiles(DirectoryEnumerator& enumerator, const Path& targetFolder, bool flatten)
{
    transferFiles(Transfer::move, enumerator, targetFolder, flatten);
}

void SecureFileManager::transferFiles(Transfer kind, DirectoryEnumerator& enumerator, const Path& targetFolder,
                                      bool flatten)
{
    const QString listedFolder = enumerator.path().resolvingSymlinksInPath();
    while (auto child = enumerator.next()) {
        Path source = *child;
        try {
            source = child->resolvingSymLinks();
        } catch (const std::exception&) {
            throw Error::unableToMovePathSymlinkIsBroken(child->absolutePath());
        }
        // A link is followed only to an item that exists inside the listed folder.
        if (source.absolutePath() != child->absolutePath()
            && (!fileExists(source) || !detail::isSameOrBelow(source.resolvingSymlinksInPath(), listedFolder)))
            throw Error::unableToMovePathSymlinkIsBroken(child->absolutePath());

        if (flatten && source.withSecurityScope([&] { return Fundrel::isLocalDirectory(source.url()); }))
            continue;

        Path destination = targetFolder.appendingFile(source.lastPathComponent());
        if (fileExists(destination))
            destination = firstAvailableName(destination);
        createFolderAtPathIfNeeded(destination.deletingLastPathComponent());
        // A name taken after the free-name check makes the transfer fail; the item there stays.
        Path::secure(source, {}, destination, NSFileCoordinatorWritingOptions::forMoving,
                     [&] { platformTransfer(kind, source.url(), destination.url()); });
    }
    // A listing that broke off did not transfer everything.
    if (auto failure = enumerator.failure())
        throw Platform::NSErrorException(*failure);
}

} // namespace CoreFileSystem
