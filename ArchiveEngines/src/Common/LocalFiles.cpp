#include "Common/LocalFiles.h"

#include "Common/PartialFile.h"

#include <Platform/Error.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>

namespace FilePacking::detail {

void throwFileError(const QString& path, int errnoValue)
{
    throw Platform::NSErrorException(Platform::NSError(
        QStringLiteral("NSPOSIXErrorDomain"), errnoValue != 0 ? errnoValue : EIO,
        {{QStringLiteral("NSFilePath"), path}}));
}

void writeAtomically(const QString& target, const QByteArray& bytes)
{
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
    if (!QDir().mkpath(folder.absolutePath()))
        throwFileError(folder.absolutePath(), errno);
    return folder;
}

void removeScratchFolder(const CoreFileSystem::Path& folder) noexcept
{
    QDir(folder.absolutePath()).removeRecursively();
}

QByteArray readWholeFile(const CoreFileSystem::Path& file)
{
    return file.secureRead(Platform::NSFileCoordinatorReadingOptions::withoutChanges, [&file] {
        QFile handle(file.absolutePath());
        if (!handle.open(QIODevice::ReadOnly))
            throwFileError(file.absolutePath(), errno);
        QByteArray bytes = handle.readAll();
        if (handle.error() != QFileDevice::NoError)
            throwFileError(file.absolutePath(), EIO);
        return bytes;
    });
}

} // namespace FilePacking::detail
