#include "ZipArchive/ZipArchiveReader.h"

#include <Fundrel/Dates.h>
#include <Fundrel/StringPath.h>
#include "LibArchive/EntryWriter.h"

#include <sys/stat.h>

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

/// Extracts the first entry named `archivePath`.
QString extractByName(const QString& path, const QString& archivePath, const QString& destination)
{
    try {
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
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
    return extractByName(path, archivePath, destination);
}

ZipEntryCursor::ZipEntryCursor(QString path)
    : m_path(std::move(path))
{
}

ZipEntryCursor::~ZipEntryCursor() = default;

std::optional<ZipEntryCursor::Identity> ZipEntryCursor::identity() const
{
    struct stat attributes {};
    if (::stat(m_path.toUtf8().constData(), &attributes) != 0)
        return std::nullopt;
    return Identity {attributes.st_dev, attributes.st_ino, attributes.st_size,
                     static_cast<long long>(attributes.st_mtim.tv_sec) * 1000000000LL + attributes.st_mtim.tv_nsec};
}

void ZipEntryCursor::reopen()
{
    m_reader.reset();
    m_current.reset();
    m_currentWritten = false;
    // Taken before the open: a change made while the reader opens shows at the next call.
    const auto now = identity();
    ++m_openCount;
    m_reader.emplace(openReader(m_path));
    m_identity = now.value_or(Identity {});
}

QString ZipEntryCursor::extract(const QString& archivePath, std::uint64_t index, const QString& destination)
{
    try {
        const auto now = identity();
        const bool changed = !now || *now != m_identity;
        // The reader stands on entry `entriesRead() - 1`; an entry at or before it (once
        // written) needs a walk from the start.
        const bool behind = !m_reader || !m_current || m_reader->entriesRead() - 1 > index
            || (m_reader->entriesRead() - 1 == index && m_currentWritten);
        if (changed || behind)
            reopen();
        while (m_reader->entriesRead() == 0 || m_reader->entriesRead() - 1 < index) {
            m_current = m_reader->next();
            m_currentWritten = false;
            if (!m_current)
                break;
        }
        if (m_current && m_reader->entriesRead() - 1 == index && m_current->pathname == archivePath) {
            m_currentWritten = true;
            return writeCurrentEntry(*m_reader, *m_current, destination);
        }
    } catch (const ArchiveFailure& failure) {
        // After a failure the reader may stand anywhere: the next call opens anew.
        m_reader.reset();
        m_current.reset();
        throw libraryError(failure);
    } catch (...) {
        m_reader.reset();
        m_current.reset();
        throw;
    }
    // That position holds another name (an entry from another listing), or the archive is
    // shorter: the first entry of the name, as the one-off reader takes it.
    m_reader.reset();
    m_current.reset();
    return extractByName(m_path, archivePath, destination);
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
