/*
 * Writes, reads and removes local files for the engines, turning POSIX failures into the
 * platform's error exception. Atomic writes go through PartialFile, which reports failure by
 * returning false and leaving the cause in errno; throwFileError() then wraps that number with the
 * path.
 */
#include "Common/LocalFiles.h"

#include "Common/PartialFile.h"

#include <Platform/Error.h>

#include <FileSystem/DataAtPath.h>
#include <FileSystem/SecureFileManager.h>

#include <QUuid>

#include <cerrno>

namespace FilePacking::detail {

void throwFileError(const QString& path, int errnoValue)
{
    // An errno of 0 would read as success, so it is reported as EIO.
    throw Platform::NSErrorException(Platform::NSError(
        QStringLiteral("NSPOSIXErrorDomain"), errnoValue != 0 ? errnoValue : EIO,
        {{QStringLiteral("NSFilePath"), path}}));
}

void writeAtomically(const QString& target, const QByteArray& bytes)
{
    // On a throw below, errno is read before unwinding destroys this object, whose destructor
    // closes and unlinks the temporary file.
    PartialFile file(target);
    if (!file.isOpen())
        throwFileError(target, errno);
    if (!file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        throwFileError(target, errno);
    if (!file.commit())
        throwFileError(target, errno);
}

CoreFileSystem::Path makeTemporaryExtractionFolder()
{
    const CoreFileSystem::Path folder = CoreFileSystem::Path::temporaryFolder().appendingFolder(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    CoreFileSystem::SecureFileManager::default_().createFolderAtPathIfNeeded(folder);
    return folder;
}

void removeScratchFolder(const CoreFileSystem::Path& folder) noexcept
{
    // The function is noexcept, so an exception leaving it would end the process.
    try {
        CoreFileSystem::SecureFileManager::default_().removeItem(folder);
    } catch (...) {
        // Scratch space: a folder that cannot be removed is left to the system's cleaning.
    }
}

QByteArray readWholeFile(const CoreFileSystem::Path& file)
{
    return CoreFileSystem::dataWithContentsOf(file);
}

} // namespace FilePacking::detail
