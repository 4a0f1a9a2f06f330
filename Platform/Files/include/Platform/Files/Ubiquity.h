#pragma once

#include <Platform/NSError.h>

#include <QUrl>
#include <QVariant>

#include <Platform/Files/ProviderSlot.h>

#include <memory>
#include <optional>

namespace Platform {

inline const QString NSURLIsUbiquitousItemKey = QStringLiteral("NSURLIsUbiquitousItemKey");
inline const QString NSURLUbiquitousItemIsDownloadingKey = QStringLiteral("NSURLUbiquitousItemIsDownloadingKey");
inline const QString NSURLUbiquitousItemDownloadingStatusKey = QStringLiteral("NSURLUbiquitousItemDownloadingStatusKey");
inline const QString NSURLUbiquitousItemDownloadingErrorKey = QStringLiteral("NSURLUbiquitousItemDownloadingErrorKey");
inline const QString NSURLUbiquitousItemDownloadingStatusCurrent = QStringLiteral("NSURLUbiquitousItemDownloadingStatusCurrent");
inline const QString NSURLUbiquitousItemDownloadingStatusDownloaded = QStringLiteral("NSURLUbiquitousItemDownloadingStatusDownloaded");
inline const QString NSURLUbiquitousItemDownloadingStatusNotDownloaded = QStringLiteral("NSURLUbiquitousItemDownloadingStatusNotDownloaded");

/// The cloud-item (ubiquitous) resource values of URLs, and downloading and evicting.
///
/// Used from any thread. Linux has no cloud items: the default provider answers "not a cloud
/// item"; tests install one of their own to reach the cloud branches of the file layer.
class UbiquityProvider {
public:
    virtual ~UbiquityProvider() = default;
    /// The value stored under one ubiquitous resource key: no value when the request fails,
    /// an invalid QVariant when the item has none. Booleans are `bool`, statuses strings,
    /// the downloading error an `NSError`.
    virtual std::optional<QVariant> resourceValue(const QUrl& url, const QString& key) const = 0;
    /// `startDownloadingUbiquitousItemAtURL:error:`; throws the platform's error.
    virtual void startDownloadingUbiquitousItem(const QUrl& url) = 0;
    /// `evictUbiquitousItemAtURL:error:`; throws the platform's error.
    virtual void evictUbiquitousItem(const QUrl& url) = 0;
};

/// Nothing is a cloud item: an existing item answers false to is-ubiquitous and has no
/// download values; a missing item fails the request. Starting a download of an existing item
/// has nothing to do; evicting is not supported.
class LocalUbiquityProvider : public UbiquityProvider {
public:
    std::optional<QVariant> resourceValue(const QUrl& url, const QString& key) const override;
    void startDownloadingUbiquitousItem(const QUrl& url) override;
    void evictUbiquitousItem(const QUrl& url) override;
};

/// The process-wide provider (a `LocalUbiquityProvider` until replaced).
std::shared_ptr<UbiquityProvider> ubiquityProvider();
/// Replaces the process-wide provider (null restores the default); returns the previous one.
std::shared_ptr<UbiquityProvider> setUbiquityProvider(std::shared_ptr<UbiquityProvider> provider);

/// Installs a provider for the life of the object, then puts the previous one back (tests).
template <class Provider>
using ScopedUbiquityProvider = ScopedProvider<Provider, UbiquityProvider, &setUbiquityProvider>;

} // namespace Platform
