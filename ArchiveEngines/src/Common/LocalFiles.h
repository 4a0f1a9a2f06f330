#pragma once

#include <FileSystem/Path.h>

#include <QByteArray>
#include <QString>

namespace FilePacking::detail {

/// The platform's error for a file that could not be read or written: domain
/// "NSPOSIXErrorDomain", the system's error number, and the path under "NSFilePath".
[[noreturn]] void throwFileError(const QString& path, int errnoValue);

/// Writes `bytes` at `target` through a temporary file that replaces it (atomic). Throws
/// the platform's write error.
void writeAtomically(const QString& target, const QByteArray& bytes);

/// A new folder inside the temporary folder, named by a new UUID. Throws the platform's
/// error when it cannot be made.
CoreFileSystem::Path makeTemporaryExtractionFolder();

/// Removes a folder and its contents; a failure is not reported (the folder is scratch).
void removeScratchFolder(const CoreFileSystem::Path& folder) noexcept;

/// The whole file, read inside a coordinated read without changes (the file is one this
/// engine just wrote, so its size is real). Throws the platform's read error.
QByteArray readWholeFile(const CoreFileSystem::Path& file);

} // namespace FilePacking::detail
