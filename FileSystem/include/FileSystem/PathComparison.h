#pragma once

#include <QString>
#include <QUrl>

// The path comparisons by which URLs are classified and matched against system folders.
// Pure string operations: they never touch the file system and cannot fail. Any thread.
namespace CoreFileSystem {

/// Whether the URL's percent-encoded path contains the base path, percent-encoded and without
/// a leading "/var/mobile", anywhere (a substring test, so the iCloud folder below any home
/// folder matches too).
bool pathHasBasePath(const QUrl& url, const QString& basePath);

/// Equal URLs, equal percent-encoded paths, or paths equal once a leading "/private" is
/// removed and "/" trimmed from both ends.
bool isEqualToSystem(const QUrl& url, const QUrl& other);

/// Equal strings, or equal once a leading "/private" is removed and "/" trimmed at both ends.
bool urlPathIsEqualTo(const QString& path, const QString& other);

/// A character prefix, also after a leading "/private" is removed and "/" trimmed from both.
bool urlPathHasBasePath(const QString& path, const QString& basePath);

} // namespace CoreFileSystem
