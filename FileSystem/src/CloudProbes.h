#pragma once

#include <Platform/NSError.h>

#include <QString>
#include <QUrl>

#include <optional>

// Cloud-item probes of the layer: one resource value each, read through the platform's
// ubiquity provider. A failed or empty read is false (no error for the error probe). They open
// no security scope; callers that need one open it around the probe. Any thread.
namespace CoreFileSystem {

/// A name that begins with "." and ends with ".icloud" (so '.icloud' and '..icloud' too).
bool hasPlaceholderForm(const QString& name);

bool isUbiquitousItem(const QUrl& url);
bool ubiquitousItemIsDownloading(const QUrl& url);
bool isUbiquitousItemCurrent(const QUrl& url);
bool isUbiquitousItemNotDownloaded(const QUrl& url);
std::optional<Platform::NSError> ubiquitousItemDownloadingError(const QUrl& url);

} // namespace CoreFileSystem
