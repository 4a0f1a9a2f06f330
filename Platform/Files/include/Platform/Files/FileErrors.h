#pragma once

#include <Platform/Error.h>
#include <Platform/NSError.h>

#include <QString>

namespace Platform {

inline const QString NSCocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");
inline const QString NSPOSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
/// User-information key of the path a file error is about.
inline const QString NSFilePathErrorKey = QStringLiteral("NSFilePath");

/// The platform's file error codes (domain `NSCocoaErrorDomain`).
enum CocoaFileErrorCode : qint64 {
    NSFileNoSuchFileError = 4,
    NSFileLockingError = 255,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadInvalidFileNameError = 258,
    NSFileReadCorruptFileError = 259,
    NSFileReadNoSuchFileError = 260,
    NSFileReadTooLargeError = 263,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteInvalidFileNameError = 514,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
    NSFileWriteVolumeReadOnlyError = 642,
    NSFeatureUnsupportedError = 3328,
};

/// Whether a failed call was reading or changing the file system; it picks the code family.
enum class FileAccess { reading, writing };

/// The platform's error for a failed file call: `NSCocoaErrorDomain` with the code that
/// matches `posixError` for that kind of access, the path under `NSFilePathErrorKey` and the
/// POSIX error as the underlying error.
NSError fileError(int posixError, FileAccess access, const QString& path);

/// Throws `fileError(...)` as an `NSErrorException`.
[[noreturn]] void throwFileError(int posixError, FileAccess access, const QString& path);

/// Throws a `NSCocoaErrorDomain` error with the given code about the path (no POSIX cause).
[[noreturn]] void throwCocoaError(qint64 code, const QString& path, const QString& description = {});

/// True when the error is the platform's "no such file" in either code family.
bool isNoSuchFileError(const NSError& error);

} // namespace Platform
