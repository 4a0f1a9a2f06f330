#pragma once

#include <QString>

// iCloud placeholder names: a file 'name' whose content is not on the disk is shown as the
// hidden file '.name.icloud' in its folder. Pure; any thread. The Path forms are members of
// `Path`; the existence tests members of `SecureFileManager`.
namespace CoreFileSystem {

/// The placeholder name of a file name ('Comic.cbz' gives '.Comic.cbz.icloud', '.hidden'
/// gives '.hidden.icloud'); a placeholder name is returned unchanged.
QString iCloudRemoteFilename(const QString& name);

/// The plain file name behind a placeholder name ('.Comic.cbz.icloud' gives 'Comic.cbz');
/// any other name unchanged.
QString iCloudLocalFileName(const QString& name);

} // namespace CoreFileSystem
