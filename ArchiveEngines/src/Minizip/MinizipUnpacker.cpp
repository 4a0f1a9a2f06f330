/*
 * Unpacks ZIP archives asynchronously, with `MiniZipActor` running the requests and `UnzipActor`
 * the writing. The `unpack` variants share one `Miniunzipper`, created on first use; validation
 * and listing work without it. Access to the archive is coordinated, together with the destination
 * when something is written. Requests capture a shared pointer to the object, which keeps it alive
 * while they are pending and requires that a `shared_ptr` already owns it.
 */
#include <ArchiveEngines/MinizipUnpacker.h>

#include "Common/ActorTask.h"
#include "Common/LocalFiles.h"
#include "Minizip/Unzippers.h"

#include <ArchiveEngines/Actors.h>

namespace FilePacking {

using CoreFileSystem::Path;
using Platform::NSFileCoordinatorReadingOptions;

namespace {

/// Writes one entry on `UnzipActor` and gives its written path.
Platform::Async<Miniunzipper::MiniuzippedFile> unzipOne(std::shared_ptr<Miniunzipper> unzipper, ZipFileInfo entry,
                                                      Path source, Path destination)
{
    // Everything is captured by value because the work may outlast this call; the shared pointer
    // keeps the reader alive until it is done.
    return detail::runOn<UnzipActor>([unzipper, entry, source, destination] {
        return Path::secure(source, {}, destination, {}, [&] {
            return SingleFileUnzipper(*unzipper, entry, destination.absolutePath()).unzip();
        });
    });
}

} // namespace

MinizipUnpacker::MinizipUnpacker(Path filePath)
    : m_filePath(std::move(filePath))
{
}

MinizipUnpacker::~MinizipUnpacker() = default;

std::shared_ptr<Miniunzipper> MinizipUnpacker::keptUnzipper()
{
    // No lock guards this: it is called only from bodies that run on `MiniZipActor`.
    if (!m_unzipper)
        m_unzipper = std::make_shared<Miniunzipper>(m_filePath.absolutePath());
    return m_unzipper;
}

Platform::Async<bool> MinizipUnpacker::isValidFormat()
{
    return detail::runOn<MiniZipActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            return Miniunzipper::isValidArchive(self->m_filePath.absolutePath());
        });
    });
}

Platform::Async<QList<ZipFileInfo>> MinizipUnpacker::contentInfo()
{
    return detail::runOn<MiniZipActor>([self = shared_from_this()] {
        // A separate reader, so that listing does not move the position or index of the one the
        // `unpack` calls share. Constructing it opens nothing yet.
        Miniunzipper unzipper(self->m_filePath.absolutePath());
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges,
                                           [&] { return ContentInfoUnzipper(unzipper).unzip(); });
    });
}

Platform::Async<UnpackContentSummary> MinizipUnpacker::unpack(Path destination)
{
    return detail::runOn<MiniZipActor>([self = shared_from_this(), destination]() -> Platform::Async<UnpackContentSummary> {
        // The shared reader is fetched here, on `MiniZipActor`, before the walk moves to
        // `UnzipActor`.
        auto walk = [unzipper = self->keptUnzipper(), source = self->m_filePath, destination] {
            return Path::secure(source, {}, destination, {}, [&] {
                return AllContentUnzipper(*unzipper, destination.absolutePath()).unzip();
            });
        };
        auto operation = detail::runOn<UnzipActor>(std::move(walk));
        co_return co_await std::move(operation);
    });
}

Platform::Async<Path> MinizipUnpacker::unpack(ZipFileInfo entry, Path destination)
{
    return detail::runOn<MiniZipActor>([self = shared_from_this(), entry, destination]() -> Platform::Async<Path> {
        auto operation = unzipOne(self->keptUnzipper(), entry, self->m_filePath, destination);
        const auto written = co_await std::move(operation);
        // The result takes the destination's security scope, since the file lies under that
        // folder.
        co_return Path::fromFileURL(QUrl::fromLocalFile(written.filePath), destination.securityScopeURL());
    });
}

Platform::Async<QByteArray> MinizipUnpacker::unpack(ZipFileInfo entry)
{
    return detail::runOn<MiniZipActor>([self = shared_from_this(), entry]() -> Platform::Async<QByteArray> {
        const Path folder = detail::makeTemporaryExtractionFolder();
        // The scratch folder goes in every outcome, failures included.
        struct Remover {
            Path folder;
            ~Remover() { detail::removeScratchFolder(folder); }
        } remover {folder};
        auto operation = unzipOne(self->keptUnzipper(), entry, self->m_filePath, folder);
        const auto written = co_await std::move(operation);
        // The bytes are read while the scratch folder still exists: a coroutine's locals,
        // `remover` among them, are destroyed only after the co_return value is computed.
        co_return detail::readWholeFile(Path::fromFileURL(QUrl::fromLocalFile(written.filePath), folder.securityScopeURL()));
    });
}

} // namespace FilePacking
