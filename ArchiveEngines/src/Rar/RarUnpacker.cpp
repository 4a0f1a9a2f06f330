/*
 * Runs RAR checks, listings and extractions as asynchronous tasks on RARArchiverActor, each inside
 * coordinated access to the files it touches. The lambdas hold a shared pointer to the unpacker,
 * which keeps it alive until the task ends. Work on a single entry reads checksum records just up
 * to that entry, while unpacking everything loads the entry list and checksums once into
 * m_archiveAndEntries and reuses them. Entry names go through rarRelative() before anything is
 * written below a destination.
 */
#include <ArchiveEngines/RarUnpacker.h>

#include "Common/ActorTask.h"
#include "Common/EntryTarget.h"
#include "Common/LocalFiles.h"
#include "Rar/RarArchive.h"

#include <ArchiveEngines/Actors.h>

namespace FilePacking {

using CoreFileSystem::Path;
using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

namespace {

/// Where below the folder a RAR entry is written, or `RarError` for a name leading out.
QString rarRelative(const QString& destination, const QString& name)
{
    // Refuses a name that cannot be normalised, that becomes empty, or that fails the link check
    // below the folder. An empty result would name the destination folder itself.
    const auto relative = detail::EntryTarget::normalised(name);
    if (!relative || relative->isEmpty() || !detail::EntryTarget::hasNoLinks(destination, *relative))
        throw RarError(RarError::Kind::unknown, QStringLiteral("The entry %1 leads outside the destination").arg(name));
    return *relative;
}

QString parentOf(const QString& relative)
{
    // "a/b/1.jpg" gives "a/b"; a name without a slash gives an empty string, meaning the
    // destination itself.
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

} // namespace

/// The entry list as the first extraction read it, with the checksums the reader does not
/// verify itself.
struct RarUnpacker::ArchiveAndEntries {
    QList<RarFileInfo> entries;
    std::vector<std::optional<detail::StoredChecksum>> storedChecksums;
};

const RarUnpacker::ArchiveAndEntries& RarUnpacker::loadArchiveAndEntries()
{
    // The cache is set as the last step, so a failure to open or list leaves it empty and the next
    // call tries again. Once filled, it is not refreshed here if the archive changes.
    if (!m_archiveAndEntries) {
        detail::RarArchive::openAndDescribe(m_filePath.absolutePath());
        // The two lists are joined by position: with 12 entries and 11 checksums, one missed
        // header would pair later entries with the wrong CRC. A RAR 5 archive yields no checksums,
        // and its entries are extracted without this extra check.
        ArchiveAndEntries loaded {detail::RarArchive::list(m_filePath.absolutePath()),
                                  detail::rar4StoredChecksums(m_filePath.absolutePath())};
        // A header walk that disagrees with the reader's is not trusted for checksums.
        if (loaded.storedChecksums.size() != static_cast<std::size_t>(loaded.entries.size()))
            loaded.storedChecksums.clear();
        m_archiveAndEntries = std::make_shared<const ArchiveAndEntries>(std::move(loaded));
    }
    return *m_archiveAndEntries;
}

QByteArray RarUnpacker::extract(const RarFileInfo& entry)
{
    // One page reads the headers up to its own, not the whole listing: the entry comes from
    // `contentInfo()`, and the header at its index must carry its name.
    const auto checksums = detail::rar4StoredChecksums(m_filePath.absolutePath(), entry.index() + 1);
    // Index 4 asks for 5 headers, so its checksum is the last element. A walk that ended earlier
    // gives a shorter list, and the entry is then extracted without a stored checksum.
    const auto position = static_cast<std::size_t>(entry.index());
    return detail::RarArchive::extract(m_filePath.absolutePath(), entry,
                                       position < checksums.size() ? checksums[position] : std::nullopt);
}

QByteArray RarUnpacker::extractCached(std::size_t position)
{
    // The listing and checksums come from the cache, but the archive itself is opened and walked
    // from its start for each position.
    const ArchiveAndEntries& cache = loadArchiveAndEntries();
    return detail::RarArchive::extract(m_filePath.absolutePath(), cache.entries[static_cast<qsizetype>(position)],
                                       position < cache.storedChecksums.size() ? cache.storedChecksums[position]
                                                                               : std::nullopt);
}

Platform::Async<bool> RarUnpacker::isValidFormat()
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            try {
                // A RarError here becomes the answer false; other exception types still leave the
                // task.
                detail::RarArchive::openAndDescribe(self->m_filePath.absolutePath());
                return true;
            } catch (const RarError&) {
                return false;
            }
        });
    });
}

Platform::Async<QList<RarFileInfo>> RarUnpacker::contentInfo()
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            detail::RarArchive::openAndDescribe(self->m_filePath.absolutePath());
            return detail::RarArchive::list(self->m_filePath.absolutePath());
        });
    });
}

Platform::Async<UnpackContentSummary> RarUnpacker::unpack(Path destination)
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this(), destination] {
        return Path::secure(self->m_filePath, {}, destination, {}, [&] {
            UnpackContentSummary summary;
            summary.startDate = QDateTime::currentDateTimeUtc();
            const QString folder = destination.absolutePath();
            // Loaded outside the per-entry try, so an archive that cannot be opened or listed
            // fails the whole call instead of giving an empty summary.
            const QList<RarFileInfo>& entries = self->loadArchiveAndEntries().entries;
            for (qsizetype position = 0; position < entries.size(); ++position) {
                const RarFileInfo& entry = entries[position];
                // One entry's bytes at a time; an entry that fails is skipped.
                try {
                    const QString relative = rarRelative(folder, entry.archivePath());
                    if (entry.isDirectory()) {
                        if (!detail::EntryTarget::createFolders(folder, relative))
                            continue;
                    } else {
                        // Decoded before the parent folders are made, so an entry that fails to
                        // decode leaves no empty folders behind.
                        const QByteArray bytes = self->extractCached(static_cast<std::size_t>(position));
                        if (!detail::EntryTarget::createFolders(folder, parentOf(relative)))
                            continue;
                        detail::writeAtomically(detail::EntryTarget::join(folder, relative), bytes);
                    }
                    // Reached after a successful write or folder creation, so skipped entries are
                    // missing from the summary.
                    summary.unpackedFiles.append(std::make_shared<RarFileInfo>(entry));
                } catch (const Platform::Error&) {
                    continue;
                }
            }
            summary.finishDate = QDateTime::currentDateTimeUtc();
            return summary;
        });
    });
}

Platform::Async<QByteArray> RarUnpacker::unpack(RarFileInfo entry)
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this(), entry] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            return self->extract(entry);
        });
    });
}

Platform::Async<Path> RarUnpacker::unpack(RarFileInfo entry, Path destination)
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this(), entry, destination] {
        return Path::secure(self->m_filePath, {}, destination, {}, [&] {
            // The name is judged before decoding, so a refused entry costs no extraction.
            const QString relative = rarRelative(destination.absolutePath(), entry.archivePath());
            const QByteArray bytes = self->extract(entry);
            detail::writeAtomically(detail::EntryTarget::join(destination.absolutePath(), relative), bytes);
            return destination.appendingFile(relative);
        });
    });
}

} // namespace FilePacking
