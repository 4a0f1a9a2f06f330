#include "ZipArchive/ZipArchiveReader.h"

#include <Fundrel/Dates.h>
#include <Fundrel/StringPath.h>
#include "LibArchive/EntryWriter.h"

namespace FilePacking::detail {

namespace {

ArchiveReader openReader(const QString& path)
{
    try {
        return ArchiveReader(path, ArchiveReader::Format::Zip);
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
}

ZipFileInfo zipInfoOf(const ArchiveEntry& entry, std::uint64_t index)
{
    const std::int64_t size = entry.size.value_or(0);
    return ZipFileInfo(Fundrel::lastPathComponent(entry.pathname), entry.pathname, std::nullopt, 0,
                       size > 0 ? static_cast<std::uint64_t>(size) : 0,
                       entry.type == ArchiveEntry::Type::Directory, index);
}

/// Walks to the entry at `index`; none when the archive is shorter.
std::optional<ArchiveEntry> entryAt(ArchiveReader& reader, std::uint64_t index)
{
    std::optional<ArchiveEntry> entry;
    do {
        entry = reader.next();
    } while (entry && reader.entriesRead() <= index);
    return entry;
}

} // namespace

void ZipArchiveReader::open(const QString& path)
{
    ArchiveReader reader = openReader(path);
    try {
        reader.next();
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
}

QList<ZipFileInfo> ZipArchiveReader::entries(const QString& path)
{
    ArchiveReader reader = openReader(path);
    try {
        return reader.mapEntries(zipInfoOf);
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
}

QString ZipArchiveReader::extract(const QString& path, const QString& archivePath, std::uint64_t index,
                                  const QString& destination)
{
    try {
        // The entry asked for is the one at its index; when that position holds another
        // name (an entry from another listing), the first entry of the name is taken.
        {
            ArchiveReader reader = openReader(path);
            auto entry = entryAt(reader, index);
            if (entry && entry->pathname == archivePath)
                return writeCurrentEntry(reader, *entry, destination);
        }
        ArchiveReader reader = openReader(path);
        while (auto entry = reader.next()) {
            if (entry->pathname == archivePath)
                return writeCurrentEntry(reader, *entry, destination);
        }
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
    throw ArchiveLibraryError(ArchiveLibraryError::Kind::notFound,
                              QStringLiteral("The archive has no entry %1").arg(archivePath));
}

QList<ZipFileInfo> ZipArchiveReader::extractAll(const QString& path, const QString& destination)
{
    ArchiveReader reader = openReader(path);
    QList<ZipFileInfo> written;
    std::uint64_t index = 0;
    for (;;) {
        std::optional<ArchiveEntry> entry;
        try {
            entry = reader.next();
        } catch (const ArchiveFailure& failure) {
            throw libraryError(failure);
        }
        if (!entry)
            break;
        try {
            writeCurrentEntry(reader, *entry, destination);
            written.append(zipInfoOf(*entry, index));
        } catch (const ArchiveLibraryError&) {
            // An entry that fails (checksum, a link or name leading out, a write error) is
            // left out of the summary; the walk goes on.
        }
        ++index;
    }
    return written;
}

} // namespace FilePacking::detail
