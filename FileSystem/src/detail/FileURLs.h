#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// File-URL arithmetic as the platform does it: folders carry a trailing slash, names are
// appended as they are (".." is not resolved), extensions belong to the last component.
namespace CoreFileSystem::detail {

/// A file URL for the path (relative paths start at the current folder).
QUrl fileURL(const QString& path, bool isDirectory);

/// The URL with the component appended. `isDirectory` decides the trailing slash; without a
/// value it is inferred from the component's own trailing slash.
QUrl appending(const QUrl& url, const QString& component, std::optional<bool> isDirectory);

/// The parent folder's URL.
QUrl deletingLastPathComponent(const QUrl& url);

/// The URL with the extension of its last component replaced (removed when `extension` is
/// empty).
QUrl replacingPathExtension(const QUrl& url, const QString& extension);

/// Whether `path` is `folder` or lies below it, compared component by component.
bool isSameOrBelow(const QString& path, const QString& folder);

} // namespace CoreFileSystem::detail
