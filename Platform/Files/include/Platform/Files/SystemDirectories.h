#pragma once

#include <QString>

namespace Platform {

/// The user's standard folders, as the platform reports them (paths without a trailing slash).
///
/// Linux: home is `$HOME`; caches, application support and documents are the XDG cache, data
/// and documents folders (`~/.cache`, `~/.local/share`, `~/Documents` unless overridden); the
/// temporary folder is `$TMPDIR` or /tmp. Read anew on every call.
QString homeDirectory();
QString userCachesDirectory();
QString userApplicationSupportDirectory();
QString userDocumentsDirectory();
QString temporaryDirectory();

/// The path with its symbolic links resolved; a path that cannot be resolved (it does not
/// exist) is returned cleaned but otherwise unchanged.
QString resolvingSymlinksInPath(const QString& path);

} // namespace Platform
