#include <FileSystem/SecureFileManager.h>

#include "detail/FileURLs.h"

#include <Platform/Files/FileErrors.h>

#include <Fundrel/URLResources.h>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorWritingOptions;

namespace {

/// A listing that ended on a failure saw only part of the folder. A folder that is not there
/// at all is no such failure: it holds nothing.
std::optional<Platform::NSError> realFailure(const SecureFileManager::DirectoryEnumerator& listing)
{
    auto failure = listing.failure();
    if (failure && Platform::isNoSuchFileError(*failure)
        && failure->userInfo().value(Platform::NSFilePathErrorKey).toString() == listing.path().absolutePath())
        return std::nullopt;
    return failure;
}

/// The ignored children of a folder that holds nothing else; none when it holds anything else.
/// Throws when the folder cannot be listed completely.
std::optional<QList<Path>> ignoredChildrenOfEmptyFolder(SecureFileManager& manager, const Path& folder,
                                                        const QStringList& ignored)
{
    auto listing = manager.defaultFolderEnumerator(folder);
    QList<Path> ignoredChildren;
    while (auto child = listing->next()) {
        if (!ignored.contains(child->lastPathComponent()))
            return std::nullopt;
        ignoredChildren.append(*child);
    }
    if (auto failure = realFailure(*listing))
        throw Platform::NSErrorException(*failure);
    return ignoredChildren;
}

} // namespace

bool SecureFileManager::folderIsEmpty(const Path& path, const QStringList& ignoringNodes)
{
    return ignoredChildrenOfEmptyFolder(*this, path, ignoringNodes).has_value();
}

void SecureFileManager::deleteFolderIfEmpty(const Path& path, const std::optional<Path>& recursionLimit,
                                            const QStringList& ignoredNodes)
{
    Path current = path;
    for (;;) {
        const bool isFolder = current.withSecurityScope([&] { return Fundrel::isLocalDirectory(current.url()); });
        const Path folder = isFolder ? current : current.deletingLastPathComponent();
        try {
            const auto ignoredChildren = ignoredChildrenOfEmptyFolder(*this, folder, ignoredNodes);
            if (!ignoredChildren)
                return;
            if (fileExists(folder)) {
                // The ignored items go one by one and the folder itself only while it is empty,
                // so nothing that arrived after the listing is lost.
                for (const Path& child : *ignoredChildren)
                    removeItem(child);
                folder.secureWrite(NSFileCoordinatorWritingOptions::forDeleting,
                                   [&] { m_fileManager->removeEmptyDirectory(folder.absolutePath()); });
            }
        } catch (const std::exception&) {
            return;
        }
        // Upward only from strictly inside the limit (by path components): the limit is the
        // last folder examined, and a start outside it is examined alone.
        if (!recursionLimit || !detail::isSameOrBelow(folder.absolutePath(), recursionLimit->absolutePath())
            || detail::isSameOrBelow(recursionLimit->absolutePath(), folder.absolutePath()))
            return;
        current = folder.deletingLastPathComponent();
    }
}

void SecureFileManager::deleteContentsOfFolder(const Path& path)
{
    if (!fileExists(path))
        return;
    auto listing = defaultFolderEnumerator(path);
    QList<Error::Failure> failures;
    while (auto child = listing->next()) {
        if (!fileExists(*child))
            continue;
        try {
            removeExisting(*child);
        } catch (...) {
            failures.append({Platform::bridgeError(std::current_exception()), child->absolutePath()});
        }
    }
    // Children the listing never reached were not removed: that is a failure too.
    if (auto failure = realFailure(*listing))
        failures.append({*failure, path.absolutePath()});
    if (!failures.isEmpty())
        throw Error::unableToDelete(failures);
}

void SecureFileManager::deleteFolderOrContent(const Path& path)
{
    try {
        removeItem(path);
    } catch (const std::exception&) {
        deleteContentsOfFolder(path);
    }
}

void SecureFileManager::deleteContent(const Path& in, const std::optional<Path>& exceptFor)
{
    QList<Path> children;
    try {
        children = contentsOfDirectory(in);
    } catch (const std::exception&) {
        return; // This clean-up never fails; an unreadable folder is left as it is.
    }
    for (const Path& child : children) {
        if (exceptFor && child == *exceptFor)
            continue;
        try {
            removeItem(child);
        } catch (const std::exception&) {
            // Best effort by contract: the other children are still cleared.
        }
    }
}

} // namespace CoreFileSystem
