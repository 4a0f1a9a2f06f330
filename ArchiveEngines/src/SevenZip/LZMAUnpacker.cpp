/*
 * Offers 7z checks, listings and extractions as asynchronous tasks on LZMADecoderActor.
 * Extractions and the format check share one cached SevenZipDecoder, which remembers where its
 * reader stands, so taking items in rising order avoids decoding earlier ones again. Running on
 * one actor keeps that state from being used by two tasks at once. Reading an item into memory
 * goes through a temporary folder, because the decoder writes to disk.
 */
#include <ArchiveEngines/LZMAUnpacker.h>

#include "Common/ActorTask.h"
#include "Common/EntryTarget.h"
#include "Common/LocalFiles.h"
#include "SevenZip/SevenZipDecoder.h"

#include <ArchiveEngines/Actors.h>

namespace FilePacking {

using CoreFileSystem::Path;
using Platform::NSFileCoordinatorReadingOptions;

LZMAUnpacker::LZMAUnpacker(Path filePath)
    : m_filePath(std::move(filePath))
{
}

LZMAUnpacker::~LZMAUnpacker() = default;

detail::SevenZipDecoder& LZMAUnpacker::openedDecoder()
{
    // If the decoder's constructor throws, m_cachedDecoder stays empty and the next call tries to
    // open again.
    if (!m_cachedDecoder) {
        m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [this] {
            m_cachedDecoder = std::make_unique<detail::SevenZipDecoder>(m_filePath.absolutePath());
        });
    }
    return *m_cachedDecoder;
}

Path LZMAUnpacker::extractItem(const LZMAFileInfo& entry, const Path& destination)
{
    // The index picks the item and the decoder reports where it was written; isDirectory() decides
    // just the kind of path returned.
    const QString relative = openedDecoder().extract(entry.index(), destination.absolutePath());
    return entry.isDirectory() ? destination.appendingFolder(relative) : destination.appendingFile(relative);
}

Platform::Async<bool> LZMAUnpacker::isValidFormat()
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            try {
                // A cached decoder answers true without being opened again; a new one stays open
                // for the extractions that follow.
                self->openedDecoder();
                return true;
            } catch (const ArchiveLibraryError&) {
                return false;
            }
        });
    });
}

Platform::Async<QList<LZMAFileInfo>> LZMAUnpacker::contentInfo()
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this()] {
        return self->m_filePath.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&] {
            // The listing has its own reader, so the cached one keeps its place and its open count
            // does not rise.
            return detail::SevenZipDecoder::list(self->m_filePath.absolutePath());
        });
    });
}

Platform::Async<UnpackContentSummary> LZMAUnpacker::unpack(Path destination)
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this(), destination] {
        return Path::secure(self->m_filePath, {}, destination, {}, [&] {
            UnpackContentSummary summary;
            summary.startDate = QDateTime::currentDateTimeUtc();
            // extractAll() writes everything before the first item is added here and throws on the
            // first failure, so a partial run gives no summary.
            for (const LZMAFileInfo& item : self->openedDecoder().extractAll(destination.absolutePath()))
                summary.unpackedFiles.append(std::make_shared<LZMAFileInfo>(item));
            summary.finishDate = QDateTime::currentDateTimeUtc();
            return summary;
        });
    });
}

Platform::Async<Path> LZMAUnpacker::unpack(LZMAFileInfo entry, Path destination)
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this(), entry, destination] {
        return Path::secure(self->m_filePath, {}, destination, {},
                            [&] { return self->extractItem(entry, destination); });
    });
}

Platform::Async<QByteArray> LZMAUnpacker::unpack(LZMAFileInfo entry)
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this(), entry] {
        const Path folder = detail::makeTemporaryExtractionFolder();
        // The scratch folder goes in every outcome.
        struct Remover {
            const Path& folder;
            ~Remover() { detail::removeScratchFolder(folder); }
        } remover {folder};
        const Path file = Path::secure(self->m_filePath, {}, folder, {},
                                       [&] { return self->extractItem(entry, folder); });
        // The bytes are read into the return value before the remover's destructor deletes the
        // folder.
        return detail::readWholeFile(file);
    });
}

Platform::Async<int> LZMAUnpacker::decoderOpenCount()
{
    return detail::runOn<LZMADecoderActor>([self = shared_from_this()] {
        // Asking for the count does not open the archive; it is 0 until a decoder exists.
        return self->m_cachedDecoder ? self->m_cachedDecoder->openCount() : 0;
    });
}

} // namespace FilePacking
