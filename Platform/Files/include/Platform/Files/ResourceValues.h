#pragma once

#include <QUrl>

#include <optional>

namespace Platform {

/// A set of writable URL resource values; only the values that are set are written.
struct URLResourceValues {
    std::optional<bool> isExcludedFromBackup;
    std::optional<bool> isHidden;
};

/// The extended attribute that marks an item excluded from backups ("false": do not back up),
/// the freedesktop.org convention.
inline constexpr const char* excludedFromBackupAttribute = "user.xdg.robots.backup";
/// The extended attribute that marks an item hidden ("1"); a name that begins with "." is
/// hidden whatever it says.
inline constexpr const char* hiddenAttribute = "user.kaviro.hidden";

/// Writes the values that are set to the item at the file URL.
///
/// Throws the platform's file error when the item is missing or an attribute cannot be
/// written. What the file system cannot store is no error: a file system without user
/// attributes, or a symbolic link, which cannot carry them. A final link is not followed.
void writeResourceValues(const QUrl& url, const URLResourceValues& values);

/// Whether the item carries the excluded-from-backup mark; false when it cannot be read.
bool readExcludedFromBackup(const QUrl& url);

} // namespace Platform
