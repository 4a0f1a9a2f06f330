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
    const auto relative = detail::EntryTarget::normalised(name);
    if (!relative || relative->isEmpty() || !detail::EntryTarget::hasNoLinks(destination, *relative))
        throw RarError(RarError::Kind::unknown, QStringLiteral("The entry %1 leads outside the destination").arg(name));
    return *relative;
}

QString parentOf(const QString& relative)
{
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
    if (!m_archiveAndEntries) {
        detail::RarArchive::openAndDescribe(m_filePath.absolutePath());
        ArchiveAndEntries loaded {detail::RarArchive::list(m_filePath.absolutePath()),
                                  detail::rar4StoredChecksums(m_filePath.absolutePath())};
        // A header walk that disagrees with the reader's is not trusted for checksums.
        if (loaded.storedChecksums.size() != static_cast<std::size_t>(loaded.entries.size()))
            loaded.storedChecksums.clear();
        m_archiveAndEntries = std::make_shared<const ArchiveAndEntries>(std::move(loaded));
    }
    return *m_archiveAndEntries;
}

const RarFileInfo& RarUnpacker::cachedEntry(std::uint64_t index)
{
    const ArchiveAndEntries& cache = loadArchiveAndEntries();
    if (index >= static_cast<std::uint64_t>(cache.entries.size()))
        throw RarError(RarError::Kind::unknown, QStringLiteral("No entry at index %1").arg(index));
    return cache.entries[static_cast<qsizetype>(index)];
}

QByteArray RarUnpacker::extract(const RarFileInfo& entry)
{
    const RarFileInfo& cached = cachedEntry(entry.index());
    const auto& checksums = m_archiveAndEntries->storedChecksums;
    const auto position = static_cast<std::size_t>(entry.index());
    return detail::RarArchive::extract(m_filePath.absolutePath(), cached,
                                       position < checksums.size() ? checksums[position] : std::nullopt);
}

Platform::Async<bool> RarUnpacker::isValidFormat()
{
    return detail::runOn<RARArchiverActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            try {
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
            for (const RarFileInfo& entry : self->loadArchiveAndEntries().entries) {
                // One entry's bytes at a time; an entry that fails is skipped.
                try {
                    const QString relative = rarRelative(folder, entry.archivePath());
                    if (entry.isDirectory()) {
                        if (!detail::EntryTarget::createFolders(folder, relative))
                            continue;
                    } else {
                        const QByteArray bytes = self->extract(entry);
                        if (!detail::EntryTarget::createFolders(folder, parentOf(relative)))
                            continue;
                        detail::writeAtomically(detail::EntryTarget::join(folder, relative), bytes);
                    }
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
            const RarFileInfo& cached = self->cachedEntry(entry.index());
            const QString relative = rarRelative(destination.absolutePath(), cached.archivePath());
            const QByteArray bytes = self->extract(cached);
            detail::writeAtomically(detail::EntryTarget::join(destination.absolutePath(), relative), bytes);
            return destination.appendingFile(relative);
        });
    });
}

} // namespace FilePacking
