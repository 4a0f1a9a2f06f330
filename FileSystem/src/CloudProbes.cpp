/*
 * Reads single cloud attributes of a URL and reduces each to a plain answer. Every probe goes
 * through one helper that turns a failed read into an invalid QVariant, which the checks above it
 * then treat as no answer. The placeholder test is the exception, as it looks at the name alone.
 */
#include "CloudProbes.h"

#include <Platform/Files/Ubiquity.h>

namespace CoreFileSystem {

namespace {

QVariant probe(const QUrl& url, const QString& key)
{
    return Platform::ubiquityProvider()->resourceValue(url, key).value_or(QVariant());
}

bool isTrue(const QVariant& value)
{
    // The type is checked because toBool would also accept numbers and strings, such as 1 or
    // "yes".
    return value.isValid() && value.typeId() == QMetaType::Bool && value.toBool();
}

bool hasStatus(const QUrl& url, const QString& status)
{
    const QVariant value = probe(url, Platform::NSURLUbiquitousItemDownloadingStatusKey);
    // An invalid value converts to a null string, which compares equal to an empty one, hence the
    // check first.
    return value.isValid() && value.toString() == status;
}

} // namespace

bool hasPlaceholderForm(const QString& name)
{
    return name.startsWith(u'.') && name.endsWith(QStringLiteral(".icloud"));
}

bool isUbiquitousItem(const QUrl& url)
{
    return isTrue(probe(url, Platform::NSURLIsUbiquitousItemKey));
}

bool ubiquitousItemIsDownloading(const QUrl& url)
{
    return isTrue(probe(url, Platform::NSURLUbiquitousItemIsDownloadingKey));
}

bool isUbiquitousItemCurrent(const QUrl& url)
{
    return hasStatus(url, Platform::NSURLUbiquitousItemDownloadingStatusCurrent);
}

bool isUbiquitousItemNotDownloaded(const QUrl& url)
{
    return hasStatus(url, Platform::NSURLUbiquitousItemDownloadingStatusNotDownloaded);
}

std::optional<Platform::NSError> ubiquitousItemDownloadingError(const QUrl& url)
{
    const QVariant value = probe(url, Platform::NSURLUbiquitousItemDownloadingErrorKey);
    if (!value.canConvert<Platform::NSError>() || value.typeId() != QMetaType::fromType<Platform::NSError>().id())
        return std::nullopt;
    return value.value<Platform::NSError>();
}

} // namespace CoreFileSystem
