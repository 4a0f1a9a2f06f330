/*
 * Packs a list of files into a ZIP archive. `pack` runs `packSynchronously` as a detached task,
 * which holds a coordinated write on the archive while `zip()` reads each source under a
 * coordinated read and hands it to one `ZipWriter`. Writer failures come out as
 * `UnableToCreateZipFile`; an error from reading a source is passed on after the archive has been
 * finished.
 */
#include <ArchiveEngines/MinizipPacker.h>

#include "Common/ActorTask.h"
#include "Minizip/ZipWriter.h"

#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Task.h>

#include <sys/stat.h>

namespace FilePacking {

using CoreFileSystem::Path;

namespace {

bool isRegularFile(const QString& path)
{
    // lstat does not follow links, so a symbolic link is never packed, whatever it points to.
    struct stat info {};
    return ::lstat(path.toUtf8().constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString entryNameOf(const Path& path)
{
    QString name = path.relativePath();
    // `/a/b/` becomes `a/b`, a relative entry name.
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

} // namespace

void Minizipper::zip()
{
    std::optional<detail::ZipWriter> writer;
    try {
        writer.emplace(m_destinationPath.absolutePath());
        for (const Path& path : m_contentFilePaths) {
            try {
                path.secureRead(Platform::NSFileCoordinatorReadingOptions::withoutChanges,
                                [&] { addFile(path, *writer); });
            } catch (const detail::ZipWriteFailure&) {
                // The writer itself failed, so it is not asked to finish.
                throw;
            } catch (...) {
                // Coordination refused: keep the entries added so far, then report it.
                writer->finish();
                throw;
            }
        }
        writer->finish();
    } catch (const detail::ZipWriteFailure&) {
        throw ZipError(ZipError::Case::UnableToCreateZipFile);
    }
}

void Minizipper::addFile(const Path& path, detail::ZipWriter& writer)
{
    // Such paths are skipped without an error, so the archive may hold fewer entries than the
    // list.
    if (!isRegularFile(path.absolutePath()) || path.isHidden() || !path.isReadable())
        return;
    writer.addFile(path.absolutePath(), entryNameOf(path));
}

void MinizipPacker::packSynchronously(const QList<Path>& files, const Path& archive)
{
    Minizipper zipper(archive, files);
    archive.secureWrite(Platform::NSFileCoordinatorWritingOptions::forReplacing, [&] { zipper.zip(); });
}

Platform::Async<void> MinizipPacker::pack(QList<Path> files, Path archive)
{
    auto operation = detail::runDetached([files, archive] {
        Platform::checkCancellation();
        packSynchronously(files, archive);
    });
    co_await std::move(operation);
    // By now the archive has been written; a cancellation seen here does not undo it.
    Platform::checkCancellation();
}

} // namespace FilePacking
