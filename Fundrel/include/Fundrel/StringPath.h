#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Strings as slash-separated paths and file names with dot-separated extensions.
//
// Pure functions: they never touch the file system, resolve nothing, do not normalise
// Unicode and cannot fail. Callers rely on their exact rules, which differ from a general
// path library: an extension may contain "/", "." and ".." are ordinary components, and
// `appendingPathComponent` leaves the component's own slashes alone. Prefix, suffix and
// component equality compare characters by canonical equivalence, case-sensitively.
// Safe on any thread.
namespace Fundrel {

inline const QString componentsSeparator = QStringLiteral("/");
inline const QString extensionSeparator = QStringLiteral(".");
inline const QString querySeparator = QStringLiteral("?");
inline const QString queryItemSeparator = QStringLiteral("&");
inline const QString queryItemValueSeparator = QStringLiteral("=");
inline const QString parentDirectoryReference = QStringLiteral("..");
inline const QString parentDirectoryComponent = QStringLiteral("../");

/// Every component between slashes, empty ones included ('/a/b/' gives '', 'a', 'b', '').
QStringList pathComponents(const QString& path);

/// The last non-empty component; "/" gives "/", '' and '//' give ''.
QString lastPathComponent(const QString& path);

/// The non-empty components but the last, joined; a leading "/" is kept ('//' gives '/').
QString deletingLastPathComponent(const QString& path);

/// The same as `deletingLastPathComponent`.
QString parentDirectory(const QString& path);

/// The non-empty components but the first, joined; a leading "/" is kept.
QString deletingFirstPathComponent(const QString& path);

/// The text after the last "." anywhere in the string ('a.b/c' gives 'b/c'), '' without one.
QString pathExtension(const QString& path);

/// The string up to its last "." ('.profile' gives ''); "." gives itself.
QString deletingPathExtension(const QString& path);

/// The path trimmed of slashes at both ends, "/" and the component as it is; an empty path
/// gives the component unchanged. One "//" collapse pass, leading "/" kept.
QString appendingPathComponent(const QString& path, const QString& component);

/// The path trimmed of slashes, "." and the extension; no value for a path that is empty or
/// made only of slashes.
std::optional<QString> appendingPathExtension(const QString& path, const QString& extension);

/// The string with every "/" removed from both ends; inner slashes stay.
QString trimmingComponentSeparator(const QString& path);

/// Each ".." component removes the component before it ('/..' gives '').
QString collapseParentReferences(const QString& path);

/// The path relative to the base, with one ".." for each component of the base not shared
/// (a trailing slash of the base counts as a component).
QString relative(const QString& path, const QString& to);

/// The string without the prefix when it begins with it (a plain, not a path, comparison).
QString deletingPrefix(const QString& string, const QString& prefix);

/// The string without the suffix when it ends with it.
QString deletingSuffix(const QString& string, const QString& suffix);

/// The string when it begins with the prefix, else the prefix followed by the string.
QString addingPrefix(const QString& string, const QString& prefix);

} // namespace Fundrel
