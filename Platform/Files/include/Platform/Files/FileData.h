#pragma once

#include <QByteArray>
#include <QString>

#include <Platform/Files/OptionSet.h>

namespace Platform {

/// The platform's data-writing options.
struct NSDataWritingOptions : OptionSet<NSDataWritingOptions> {
    using OptionSet::OptionSet;
    static const NSDataWritingOptions atomic;             // 1
    static const NSDataWritingOptions withoutOverwriting; // 2
};
inline constexpr NSDataWritingOptions NSDataWritingOptions::atomic{1};
inline constexpr NSDataWritingOptions NSDataWritingOptions::withoutOverwriting{2};

/// The whole content of the file (following links); throws the platform's reading error.
QByteArray readFile(const QString& path);

/// The whole content of a file from outside, read only when it is a regular file (a link to
/// one is followed) of at most `maximumBytes` bytes. The name is resolved once, to a handle
/// that opens nothing; a FIFO, a device, a socket or a folder is refused on that handle, and
/// the file read is the one checked, however the name changes meanwhile, so that nothing waits
/// for a writer or acts on a device. The read does not block: a file that has nothing to give
/// yet (some files of /proc) is an error. At most `maximumBytes` + 1 bytes are read, so that a
/// file grown meanwhile is refused too. Throws the platform's reading error:
/// `NSFileReadUnknownError` naming the kind of a file that is not regular,
/// `NSFileReadTooLargeError` for one too large, else the error of the failed call, whose
/// description names the file and the system's reason ("… couldn’t be read: Permission denied.").
QByteArray readRegularFile(const QString& path, qint64 maximumBytes);

/// Writes the bytes to the file atomically: into a temporary file beside it, flushed to disk,
/// then renamed over the target, so that readers see the old content or the new, never a part,
/// and a failed write leaves the old file as it was. An existing file keeps its permissions.
/// With `withoutOverwriting`, an existing item is an error. Throws the platform's writing error.
void writeFileAtomically(const QString& path, const QByteArray& data, NSDataWritingOptions options = {});

} // namespace Platform
