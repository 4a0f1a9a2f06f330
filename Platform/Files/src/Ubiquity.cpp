/*
 * Answers cloud-storage requests for items that live on the local disk, where nothing is ever a
 * cloud item. Each operation first asks lstatError whether the item exists, so a missing item is
 * reported as such before the cloud question is answered. The provider sits in a replaceable slot
 * reached through the free functions.
 */
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/Ubiquity.h>

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace Platform {

namespace {

// Gives 0 for an existing item, otherwise an errno. lstat does not follow a final link, so a
// dangling link counts as existing.
int lstatError(const QUrl& url)
{
    if (!url.isLocalFile())
        return ENOENT;
    struct stat info {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &info) == 0 ? 0 : errno;
}

} // namespace

std::optional<QVariant> LocalUbiquityProvider::resourceValue(const QUrl& url, const QString& key) const
{
    // No value at all means the item could not be examined; an empty QVariant below means it
    // exists but has nothing for this key.
    if (lstatError(url) != 0)
        return std::nullopt;
    if (key == NSURLIsUbiquitousItemKey)
        return QVariant(false);
    return QVariant();
}

void LocalUbiquityProvider::startDownloadingUbiquitousItem(const QUrl& url)
{
    // An item on the local disk is already downloaded.
    if (const int error = lstatError(url))
        throwFileError(error, FileAccess::reading, url.toLocalFile());
}

void LocalUbiquityProvider::evictUbiquitousItem(const QUrl& url)
{
    // An existing item passes this check and still ends in the unsupported-feature error, so this
    // method never returns normally.
    if (const int error = lstatError(url))
        throwFileError(error, FileAccess::writing, url.toLocalFile());
    throwCocoaError(NSFeatureUnsupportedError, url.toLocalFile(), QStringLiteral("The item is not a cloud item."));
}

namespace {

ProviderSlot<UbiquityProvider, LocalUbiquityProvider>& slot()
{
    static ProviderSlot<UbiquityProvider, LocalUbiquityProvider> instance;
    return instance;
}

} // namespace

std::shared_ptr<UbiquityProvider> ubiquityProvider()
{
    return slot().get();
}

std::shared_ptr<UbiquityProvider> setUbiquityProvider(std::shared_ptr<UbiquityProvider> provider)
{
    return slot().set(std::move(provider));
}

} // namespace Platform
