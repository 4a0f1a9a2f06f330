#pragma once

#include <QString>

#include <optional>

namespace Platform::Web {

/// The file that a URL path names inside a folder, or absent when it must not be served:
/// a path that is not absolute, has a ".." or "." segment, a backslash or a NUL; a file
/// that does not exist, is not a regular file, or whose canonical path (symbolic links
/// resolved) is not inside the folder's canonical path. `urlPath` is already
/// percent-decoded. Any thread.
std::optional<QString> resolveInRoot(const QString& rootFolder, const QString& urlPath);

} // namespace Platform::Web
