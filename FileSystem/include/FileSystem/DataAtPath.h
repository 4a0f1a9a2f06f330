#pragma once

#include <FileSystem/Path.h>

#include <Platform/Files/FileData.h>

#include <QByteArray>

// Whole files read into memory and written from it at a Path, inside the Path's security
// scope and file coordination (reads: reading option 1; writes: writing option 8).
// Synchronous, on the caller's thread. Every write is atomic: the bytes go to a temporary
// file beside the target that is renamed over it, so a failed write keeps the old file.
namespace CoreFileSystem {

using Platform::NSDataWritingOptions;

/// The file's bytes; throws the platform's read error (a missing file: `NSFileReadNoSuchFileError`)
/// or the coordination's.
QByteArray dataWithContentsOf(const Path& contentsOf);

/// Writes the bytes to the file; false when the write was refused (the `atomically` flag is
/// kept for callers: writes are always atomic). Throws only the coordination's error.
bool write(const QByteArray& data, const Path& toFile, bool atomically);

/// The same, after making sure the parent folder exists when `createIntermediateFolders` is
/// set (its error is thrown and nothing is written).
bool write(const QByteArray& data, const Path& toFile, bool atomically, bool createIntermediateFolders);

/// Writes the bytes to the file; throws the platform's write error or the coordination's.
void write(const QByteArray& data, const Path& to, NSDataWritingOptions options);

} // namespace CoreFileSystem
