/*
 * Runs platform file operations on Path values inside the access they need. Queries take the
 * security scope alone, changes to one path go through secureWrite or secureMetadataWrite, and
 * operations on two paths go through Path::secure, which receives both. The work is done in a
 * lambda, and its result, if there is one, becomes the method's result. Methods such as removeItem
 * and createFolderAtPathIfNeeded combine several of these calls, so they are a series of separate
 * accesses and not one atomic step.
 */
#include <FileSystem/SecureFileManager.h>

#include <Platform/Files/Ubiquity.h>

#include <Fundrel/StringPath.h>
#include <Fundrel/URLResources.h>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

SecureFileManager::SecureFileManager() : SecureFileManager(std::make_shared<Platform::FileManager>()) {}

SecureFileManager::SecureFileManager(std::shared_ptr<Platform::FileManager> fileManager)
    : m_fileManager(std::move(fileManager))
{
}

SecureFileManager::~SecureFileManager() = default;

SecureFileManager& SecureFileManager::default_()
{
    // Built on the first call, with thread-safe initialisation, around the platform's default
    // manager. A default-constructed SecureFileManager gets a platform manager of its own instead.
    static SecureFileManager instance(Platform::FileManager::defaultManager());
    return instance;
}

void SecureFileManager::startDownloadingUbiquitousItem(const Path& path)
{
    // Goes to the ubiquity provider and not to m_fileManager, so a platform manager passed to the
    // constructor has no influence on downloads or evictions.
    path.withSecurityScope([&] { Platform::ubiquityProvider()->startDownloadingUbiquitousItem(path.url()); });
}

void SecureFileManager::evictUbiquitousItem(const Path& path)
{
    path.withSecurityScope([&] { Platform::ubiquityProvider()->evictUbiquitousItem(path.url()); });
}

bool SecureFileManager::createFile(const Path& path, const std::optional<QByteArray>& contents,
                                   const QVariantMap& attributes)
{
    return path.secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [&] {
        return m_fileManager->createFile(path.absolutePath(), contents, attributes);
    });
}

void SecureFileManager::setAttributes(const QVariantMap& attributes, const Path& path)
{
    path.secureWrite(NSFileCoordinatorWritingOptions::forReplacing,
                     [&] { m_fileManager->setAttributes(attributes, path.absolutePath()); });
}

void SecureFileManager::createRelativeSymbolicLink(const Path& link, const Path& destination)
{
    // A relative link is resolved from the folder that holds it, so the target is worked out from
    // the link's parent and not from the link itself. For a link /a/b/link to /a/c/file the base
    // is /a/b and the target ../c/file.
    const QString base = Fundrel::deletingLastPathComponent(link.absolutePath());
    const QString target = Fundrel::relative(destination.absolutePath(), base);
    Path::secure(link, {}, destination, {}, [&] { m_fileManager->createSymbolicLink(link.absolutePath(), target); });
}

// Takes no access itself. Callers run it inside Path::secure so that both ends are covered.
void SecureFileManager::platformTransfer(Transfer kind, const QUrl& from, const QUrl& to)
{
    if (kind == Transfer::copy)
        m_fileManager->copyItem(from, to);
    else
        m_fileManager->moveItem(from, to);
}

// Here `to` is the full location of the new item, not a folder to put it in. Parents are not
// created and an existing destination is not looked for; the overload with the two flags does both
// on request.
void SecureFileManager::copyItem(const Path& at, const Path& to)
{
    Path::secure(at, {}, to, NSFileCoordinatorWritingOptions::forMoving,
                 [&] { platformTransfer(Transfer::copy, at.url(), to.url()); });
}

void SecureFileManager::moveItem(const Path& at, const Path& to)
{
    Path::secure(at, {}, to, NSFileCoordinatorWritingOptions::forMoving,
                 [&] { platformTransfer(Transfer::move, at.url(), to.url()); });
}

QVariantMap SecureFileManager::attributesOfItem(const Path& path)
{
    return path.withSecurityScope([&] { return m_fileManager->attributesOfItem(path.absolutePath()); });
}

QVariantMap SecureFileManager::attributesOfFileSystem(const Path& path)
{
    return path.withSecurityScope([&] { return m_fileManager->attributesOfFileSystem(path.absolutePath()); });
}

std::pair<bool, bool> SecureFileManager::fileExistsAndItsFolder(const Path& path)
{
    return path.withSecurityScope([&] {
        bool isFolder = false;
        const bool exists = m_fileManager->fileExists(path.absolutePath(), &isFolder);
        // The folder flag counts only together with existence, so a missing item gives {false,
        // false} whatever the platform call left in isFolder.
        return std::pair(exists, exists && isFolder);
    });
}

bool SecureFileManager::fileExists(const Path& path)
{
    return path.withSecurityScope([&] { return m_fileManager->fileExists(path.absolutePath()); });
}

bool SecureFileManager::fileDoesNotExist(const Path& path)
{
    return !fileExists(path);
}

// Makes no existence check of its own, unlike removeItem.
void SecureFileManager::removeExisting(const Path& path)
{
    path.secureWrite(NSFileCoordinatorWritingOptions::forDeleting, [&] { m_fileManager->removeItem(path.url()); });
}

// A missing item counts as already removed, and the call then does nothing.
void SecureFileManager::removeItem(const Path& path)
{
    if (fileExists(path))
        removeExisting(path);
}

void SecureFileManager::createDirectory(const Path& path, bool, const QVariantMap& attributes)
{
    // Every caller wants the missing parents too.
    path.secureWrite(NSFileCoordinatorWritingOptions::forReplacing,
                     [&] { m_fileManager->createDirectory(path.absolutePath(), true, attributes); });
}

void SecureFileManager::setResourceValues(const URLResourceValues& values, const Path& path)
{
    path.secureMetadataWrite([&] { m_fileManager->setResourceValues(values, path.url()); });
}

// Anything already at the path, even a plain file, ends the call early, and its attributes and
// resource values are left as they are. Otherwise the folder and its missing parents are created,
// and then the resource values are set.
void SecureFileManager::createFolderAtPathIfNeeded(const Path& path, const QVariantMap& attributes,
                                                   const std::optional<URLResourceValues>& urlResourceValues)
{
    if (fileExists(path))
        return;
    // Filled only once createDirectory has returned, so the rollback below has folders to remove
    // when the later step, setting the resource values, fails.
    QStringList created;
    try {
        created = path.secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [&] {
            return m_fileManager->createDirectory(path.absolutePath(), true, attributes);
        });
        // Applies to the requested folder alone; parents created on the way do not get these
        // values.
        setResourceValues(urlResourceValues.value_or(URLResourceValues{true, false}), path);
    } catch (...) {
        // Only what this call made goes, innermost first, and only while still empty: another
        // writer may already have put something into it.
        for (auto folder = created.crbegin(); folder != created.crend(); ++folder) {
            // The platform reports plain path strings, so a Path is rebuilt for each, with a
            // folder's trailing slash and the scope and location of the original path. If /a
            // existed and /a/b/c was asked for, the loop visits /a/b/c and then /a/b.
            const QUrl url = QUrl::fromLocalFile(*folder + u'/');
            const Path made(Path::Kind::folder, *folder, Path::relativePathOf(url, path.securityScopeURL(), false), url,
                            path.securityScopeURL(), path.location());
            try {
                made.secureWrite(NSFileCoordinatorWritingOptions::forDeleting,
                                 [&] { m_fileManager->removeEmptyDirectory(*folder); });
            } catch (const std::exception&) {
                break; // Not empty any more, or gone: what is above it stays as well.
            }
        }
        // The caller gets the failure that started the rollback, not one that ended the loop
        // early.
        throw;
    }
}

} // namespace CoreFileSystem
