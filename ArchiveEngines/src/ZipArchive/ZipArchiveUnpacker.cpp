/*
 * Reads ZIP archives through libarchive and offers the results as coroutines. The jobs that touch
 * the archive run on ZipArchiveActor, inside a coordinated access to the file, and hold a shared
 * pointer to the unpacker so that it outlives them. Listing and whole-archive extraction open a
 * fresh reader, while both single-entry calls share one cursor through extractEntry, which lets
 * entries asked for in archive order continue a single walk. Library errors leave the reading
 * calls wrapped in UnpackError, but the format check turns them into false. The packing half only
 * throws.
 */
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

#include <QFile>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilePacking {

using CoreFileSystem::Path;
using Platform::NSFileCoordinatorReadingOptions;

namespace {

// Declared noreturn so that functions with a result may end a catch block with this call. It takes
// an exception pointer to carry either the exception being handled or a newly built ZipError.
[[noreturn]] void throwUnpackError(const std::exception_ptr& error)
{
    throw UnpackError(error);
}

/// Whether the file begins as a ZIP archive does (a local header, or the end record of an
/// empty archive). The RAR and 7z readers take a file only by their own signature at its
/// start, or by one further on when it begins as a program (a self-extracting archive):
/// neither takes a file that begins so. A file that cannot be read is not one.
bool beginsAsZip(const QString& path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the S_ISREG check below then
    // turns it down before a read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat attributes {};
    char head[4] = {};
    // A file of fewer than four bytes gives a short pread and so counts as not beginning as a ZIP.
    const bool read = ::fstat(fd, &attributes) == 0 && S_ISREG(attributes.st_mode)
        && ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    return read && head[0] == 'P' && head[1] == 'K'
        && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

} // namespace

// The cursor takes its path from m_filePath because filePath has been moved from by then, so
// m_filePath must stay declared ahead of m_cursor. Making the cursor opens nothing; the first
// extraction does.
ZipArchiveUnpacker::ZipArchiveUnpacker(Path filePath)
    : m_filePath(std::move(filePath))
    , m_cursor(std::make_unique<detail::ZipEntryCursor>(m_filePath.absolutePath()))
{
}

// Defaulted here because deleting the cursor needs the complete ZipEntryCursor type.
ZipArchiveUnpacker::~ZipArchiveUnpacker() = default;

// Both callers run this on ZipArchiveActor; a new caller must do so too, since the cursor takes
// one thread at a time.
Path ZipArchiveUnpacker::extractEntry(const ZipFileInfo& entry, const Path& destination)
{
    try {
        const QString relative = m_cursor->extract(entry.archivePath(), entry.index(), destination.absolutePath());
        // The cursor returns the path it wrote relative to the destination, so the result is built
        // from that and not from the name in the archive.
        return entry.isDirectory() ? destination.appendingFolder(relative) : destination.appendingFile(relative);
    } catch (const ArchiveLibraryError& error) {
        if (error.kind() == ArchiveLibraryError::Kind::notFound)
            throwUnpackError(std::make_exception_ptr(ZipError::unableToOpenFile(entry.index())));
        // The path is joined as plain text for the error alone: destination "/out" and entry
        // "../a.jpg" give "/out/../a.jpg".
        if (error.kind() == ArchiveLibraryError::Kind::unsafeEntry)
            throwUnpackError(std::make_exception_ptr(ZipError::unableToWriteFile(
                destination.absolutePath() + QLatin1Char('/') + entry.archivePath(), entry.index())));
        throwUnpackError(std::current_exception());
    }
}

Platform::Async<bool> ZipArchiveUnpacker::isValidFormat()
{
    // Keeps the unpacker alive across the suspensions below, after which m_filePath is still read.
    const auto self = shared_from_this();
    // An archive without entries is valid, since open ignores whether a first entry came back.
    // Exceptions other than ArchiveLibraryError pass through.
    auto opens = [self] {
        try {
            detail::ZipArchiveReader::open(self->m_filePath.absolutePath());
            return true;
        } catch (const ArchiveLibraryError&) {
            return false;
        }
    };
    // A file that begins as a ZIP archive is none the RAR or 7z engine takes: asking them
    // would only open it twice more.
    auto zipFirst = detail::runOn<ZipArchiveActor>([self, opens]() -> std::optional<bool> {
        // Nothing means undecided, and the other engines are asked; false means the file begins as
        // a ZIP but does not open, which settles the matter.
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&]() -> std::optional<bool> {
            if (!beginsAsZip(self->m_filePath.absolutePath()))
                return std::nullopt;
            return opens();
        });
    });
    // The condition tests whether there is an answer, not what it is: an optional holding false
    // enters the branch and returns false.
    if (const std::optional<bool> answer = co_await std::move(zipFirst))
        co_return *answer;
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
    // What arrives here does not begin as a ZIP, yet may be one with other data in front, because
    // a ZIP's directory is found from the end of the file.
    auto opensAfterAll = detail::runOn<ZipArchiveActor>([self, opens] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, opens);
    });
    co_return co_await std::move(opensAfterAll);
}

Platform::Async<QList<ZipFileInfo>> ZipArchiveUnpacker::contentInfo()
{
    // The listing has its own reader, so it leaves the cursor's position alone.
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
                // Entries that fail on their own are already left out of this list. A header that
                // cannot be read throws instead, so no summary is returned even if earlier entries
                // were written.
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
        // Removes the folder on return and on a throw alike. It refers to folder, so it must be
        // declared after it to be destroyed first.
        struct Remover {
            const Path& folder;
            ~Remover() { detail::removeScratchFolder(folder); }
        } remover {folder};
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            // Stays outside the try block because extractEntry has already wrapped its library
            // errors.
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
    // Entry and destination are captured by value because the job may run after the caller's
    // arguments are gone.
    return detail::runOn<ZipArchiveActor>([self = shared_from_this(), entry, destination] {
        return Path::secure(self->m_filePath, {}, destination, {},
                            [&] { return self->extractEntry(entry, destination); });
    });
}

namespace {

// Returns the error without throwing it, so that both packing calls can raise the same one.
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
    // Throwing inside the job delivers the error through the co_await. Cancellation is checked
    // first, so a cancelled call reports that instead.
    auto operation = detail::runDetached([] {
        Platform::checkCancellation();
        throw notImplemented();
    });
    co_await std::move(operation);
}

} // namespace FilePacking
