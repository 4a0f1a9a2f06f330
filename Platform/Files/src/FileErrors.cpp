/*
 * Turns a POSIX errno into a Cocoa-style NSError. The caller says whether it was reading or
 * writing, and that choice picks the table for the outer code, while the errno itself travels
 * along as the underlying error. fileError builds the value and throwFileError raises it;
 * throwCocoaError serves callers that already have a Cocoa code and no errno.
 */
#include <Platform/Files/FileErrors.h>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

qint64 readingCode(int posixError)
{
    switch (posixError) {
    case ENOENT:
    case ENOTDIR: return NSFileReadNoSuchFileError;
    case EACCES:
    case EPERM: return NSFileReadNoPermissionError;
    case ENAMETOOLONG: return NSFileReadInvalidFileNameError;
    case EFBIG: return NSFileReadTooLargeError;
    default: return NSFileReadUnknownError;
    }
}

// The same errno can land differently here: ENOSPC gives NSFileWriteOutOfSpaceError, while
// readingCode has no case for it and answers NSFileReadUnknownError.
qint64 writingCode(int posixError)
{
    switch (posixError) {
    case ENOENT:
    case ENOTDIR: return NSFileNoSuchFileError;
    case EACCES:
    case EPERM: return NSFileWriteNoPermissionError;
    case EEXIST:
    case ENOTEMPTY: return NSFileWriteFileExistsError;
    case ENOSPC:
    case EDQUOT: return NSFileWriteOutOfSpaceError;
    case EROFS: return NSFileWriteVolumeReadOnlyError;
    case ENAMETOOLONG: return NSFileWriteInvalidFileNameError;
    default: return NSFileWriteUnknownError;
    }
}

} // namespace

NSError fileError(int posixError, FileAccess access, const QString& path)
{
    const qint64 code = access == FileAccess::reading ? readingCode(posixError) : writingCode(posixError);
    const NSError underlying(NSPOSIXErrorDomain, posixError,
                             {{NSLocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(posixError))}});
    QVariantMap info{{NSFilePathErrorKey, path}, {NSUnderlyingErrorKey, QVariant::fromValue(underlying)}};
    return NSError(NSCocoaErrorDomain, code, info);
}

void throwFileError(int posixError, FileAccess access, const QString& path)
{
    throw NSErrorException(fileError(posixError, access, path));
}

void throwCocoaError(qint64 code, const QString& path, const QString& description)
{
    QVariantMap info{{NSFilePathErrorKey, path}};
    if (!description.isEmpty())
        info.insert(NSLocalizedDescriptionKey, description);
    throw NSErrorException(NSError(NSCocoaErrorDomain, code, info));
}

// A missing item has one code for each kind of access, so both must be tested; ENOENT gives
// either, depending on the FileAccess passed.
bool isNoSuchFileError(const NSError& error)
{
    return error.domain() == NSCocoaErrorDomain
        && (error.code() == NSFileNoSuchFileError || error.code() == NSFileReadNoSuchFileError);
}

} // namespace Platform
