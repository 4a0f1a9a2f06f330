#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Paths inside a book. Every path a book names (its container's full-path, manifest hrefs,
// media-overlay sources) is outside input: it is resolved against the book's root and
// refused when it is absolute, carries a URL scheme or climbs out of the root.
namespace zEREZed::detail {

/// `a` and `b` with exactly one "/" between them; either alone when the other is empty.
/// "." and ".." are not resolved.
QString joinPath(const QString& a, const QString& b);
/// The path without its last component; empty for a path without "/".
QString folderOf(const QString& path);
/// The text with %XX escapes decoded; absent for a malformed escape or bytes that are not
/// UTF-8.
std::optional<QString> removingPercentEncoding(const QString& text);
/// True when the text starts like a URL with a scheme ("http:", "file:").
bool hasScheme(const QString& path);
/// A path relative to the book's root, normalised ("." dropped, ".." applied); absent when
/// it is empty, absolute, has a scheme, holds a NUL or climbs above the root.
std::optional<QString> bookRelativePath(const QString& path);
/// The archive entries that may hold the file at `relativeHref` (a manifest href joined with
/// the package's folder): its path with percent escapes decoded, normalised inside the book,
/// then the path as written when that differs. Never empty: `relativeHref` itself at least.
QStringList archiveNames(const QString& relativeHref);
/// `relative` (itself not absolute, without scheme) resolved against the book folder
/// `folder`, normalised as by `bookRelativePath`.
std::optional<QString> resolveInBook(const QString& folder, const QString& relative);

} // namespace zEREZed::detail
