#include <ArchiveEngines/ZipArchiveUnpacker.h>

#include "Common/ActorTask.h"
#include "Common/EntryTarget.h"
#include "Common/LocalFiles.h"
#include "ZipArchive/ZipArchiveReader.h"

#include <ArchiveEngines/Actors.h>
#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/LZMAUnpacker.h>
#include <ArchiveEngines/RarUnpacker.h>

#include <Platform/Concurrency/Cancellation.h>

namespace FilePacking {

using CoreFileSystem::Path;
using Platform::NSFileCoordinatorReadingOptions;

namespace {

[[noreturn]] void throwUnpackError(const std::exception_ptr& error)
{
    throw UnpackError(error);
}

} // namespace

ZipArchiveUnpacker::ZipArchiveUnpacker(Path filePath)
    : m_filePath(std::move(filePath))
    , m_cursor(std::make_unique<detail::ZipEntryCursor>(m_filePath.absolutePath()))
{
}

ZipArchiveUnpacker::~ZipArchiveUnpacker() = default;

Path ZipArchiveUnpacker::extractEntry(const ZipFileInfo& entry, const Path& destination)
{
    try {
        const QString relative = m_cursor->extract(entry.archivePath(), entry.index(), destination.absolutePath());
        return entry.isDirectory() ? destination.appendingFolder(relative) : destination.appendingFile(relative);
    } catch (const ArchiveLibraryError& error) {
        if (error.kind() == ArchiveLibraryError::Kind::notFound)
            throwUnpackError(std::make_exception_ptr(ZipError::unableToOpenFile(entry.index())));
        if (error.kind() == ArchiveLibraryError::Kind::unsafeEntry)
            throwUnpackError(std::make_exception_ptr(ZipError::unableToWriteFile(
                destination.absolutePath() + QLatin1Char('/') + entry.archivePath(), entry.index())));
        throwUnpackError(std::current_exception());
    }
}

Platform::Async<bool> ZipArchiveUnpacker::isValidFormat()
{
    const auto self = shared_from_this();
    const auto rar = std::make_shared<RarUnpacker>(m_filePath);
    try {
        auto isRar = rar->isValidFormat();
        if (co_await std::move(isRar))
            co_return false;
    } catch (const Platform::Error&) {
        // No answer from the RAR engine counts as "not RAR".
    }
    const auto sevenZip = std::make_shared<LZMAUnpacker>(m_filePath);
    try {
        auto isSevenZip = sevenZip->isValidFormat();
        if (co_await std::move(isSevenZip))
            co_return false;
    } catch (const Platform::Error&) {
        // Likewise for 7z.
    }
    auto opens = detail::runOn<ZipArchiveActor>([self] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            try {
                detail::ZipArchiveReader::open(self->m_filePath.absolutePath());
                return true;
            } catch (const ArchiveLibraryError&) {
                return false;
            }
        });
    });
    co_return co_await std::move(opens);
}

Platform::Async<QList<ZipFileInfo>> ZipArchiveUnpacker::contentInfo()
{
    return detail::runOn<ZipArchiveActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            try {
                return detail::ZipArchiveReader::entries(self->m_filePath.absolutePath());
            } catch (const ArchiveLibraryError&) {
                throwUnpackError(std::current_exception());
            }
        });
    });
}

Platform::Async<UnpackContentSummary> ZipArchiveUnpacker::unpack(Path destination)
{
    return detail::runOn<ZipArchiveActor>([self = shared_from_this(), destination] {
        return Path::secure(self->m_filePath, {}, destination, {}, [&] {
            UnpackContentSummary summary;
            summary.startDate = QDateTime::currentDateTimeUtc();
            try {
                for (const ZipFileInfo& entry :
                     detail::ZipArchiveReader::extractAll(self->m_filePath.absolutePath(), destination.absolutePath()))
                    summary.unpackedFiles.append(std::make_shared<ZipFileInfo>(entry));
            } catch (const ArchiveLibraryError&) {
                throwUnpackError(std::current_exception());
            }
            summary.finishDate = QDateTime::currentDateTimeUtc();
            return summary;
        });
    });
}

Platform::Async<QByteArray> ZipArchiveUnpacker::unpack(ZipFileInfo entry)
{
    return detail::runOn<ZipArchiveActor>([self = shared_from_this(), entry] {
        const Path folder = detail::makeTemporaryExtractionFolder();
        struct Remover {
            const Path& folder;
            ~Remover() { detail::removeScratchFolder(folder); }
        } remover {folder};
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            const Path file = self->extractEntry(entry, folder);
            try {
                return detail::readWholeFile(file);
            } catch (const Platform::Error&) {
                throwUnpackError(std::current_exception());
            }
        });
    });
}

Platform::Async<Path> ZipArchiveUnpacker::unpack(ZipFileInfo entry, Path destination)
{
    return detail::runOn<ZipArchiveActor>([self = shared_from_this(), entry, destination] {
        return Path::secure(self->m_filePath, {}, destination, {},
                            [&] { return self->extractEntry(entry, destination); });
    });
}

namespace {

ZipError notImplemented()
{
    return ZipError::undefinedError(
        QStringLiteral("Writing ZIP archives with this engine is not implemented yet; add it when it is needed."));
}

} // namespace

void ZipArchivePacker::packSynchronously(const QList<Path>&, const Path&)
{
    throw notImplemented();
}

Platform::Async<void> ZipArchivePacker::pack(QList<Path>, Path)
{
    auto operation = detail::runDetached([] {
        Platform::checkCancellation();
        throw notImplemented();
    });
    co_await std::move(operation);
}

} // namespace FilePacking
