/*
 * Extracts 7z items through one forward-moving reader whose position is kept between calls. seek()
 * brings m_reader and m_current to the wanted index, and extract() then writes that item to disk.
 * An empty m_reader marks a reader that failed, and the next seek() reopens the archive.
 * extractAll() is a run of extract() calls that ends on notFound, so that error also serves as the
 * end marker.
 */
#include "SevenZip/SevenZipDecoder.h"

#include <Fundrel/Dates.h>
#include <Fundrel/StringPath.h>
#include "LibArchive/EntryWriter.h"

namespace FilePacking::detail {

namespace {

ArchiveLibraryError notFound(std::uint64_t index)
{
    return ArchiveLibraryError(ArchiveLibraryError::Kind::notFound,
                               QStringLiteral("The archive has no item %1").arg(index));
}

} // namespace

LZMAFileInfo lzmaInfoOf(const ArchiveEntry& entry, std::uint64_t index)
{
    // Missing or negative sizes become 0; a direct cast of -1 would give a huge unsigned size.
    const std::int64_t size = entry.size.value_or(0);
    return LZMAFileInfo(Fundrel::lastPathComponent(entry.pathname), entry.pathname,
                        entry.creationDate.value_or(entry.modificationDate), 0,
                        size > 0 ? static_cast<std::uint64_t>(size) : 0,
                        entry.type == ArchiveEntry::Type::Directory, index);
}

SevenZipDecoder::SevenZipDecoder(QString path)
    : m_path(std::move(path))
{
    reopen();
}

void SevenZipDecoder::reopen()
{
    m_reader.reset();
    m_current.reset();
    try {
        ++m_openCount;
        m_reader.emplace(m_path, ArchiveReader::Format::SevenZip);
        // Stays empty for an archive without items, which makes seek(0) throw notFound.
        m_current = m_reader->next();
    } catch (const ArchiveFailure& failure) {
        m_reader.reset();
        throw libraryError(failure);
    }
    m_currentIndex = 0;
    m_currentConsumed = false;
}

const ArchiveEntry& SevenZipDecoder::seek(std::uint64_t index)
{
    // Standing on item 5 with its data read, a request for 7 steps forward twice, while a request
    // for 5 or 3 reopens and walks from 0.
    if (!m_reader || index < m_currentIndex || (index == m_currentIndex && m_currentConsumed))
        reopen();
    try {
        while (m_current && m_currentIndex < index) {
            m_current = m_reader->next();
            ++m_currentIndex;
            m_currentConsumed = false;
        }
    } catch (const ArchiveFailure& failure) {
        // A reader that failed is never used again.
        m_reader.reset();
        m_current.reset();
        throw libraryError(failure);
    }
    if (!m_current)
        throw notFound(index);
    return *m_current;
}

QString SevenZipDecoder::extract(std::uint64_t index, const QString& destination)
{
    const ArchiveEntry& entry = seek(index);
    m_currentConsumed = true;
    try {
        return writeCurrentEntry(*m_reader, entry, destination);
    } catch (...) {
        // After a failed item the reader may stand anywhere: the next request reopens.
        m_reader.reset();
        throw;
    }
}

QList<LZMAFileInfo> SevenZipDecoder::extractAll(const QString& destination)
{
    QList<LZMAFileInfo> written;
    for (std::uint64_t index = 0;; ++index) {
        try {
            // Each index is one step past the last, so the loop goes through the archive once,
            // after at most one reopening at index 0.
            extract(index, destination);
        } catch (const ArchiveLibraryError& error) {
            if (error.kind() == ArchiveLibraryError::Kind::notFound)
                break;
            throw;
        }
        // extract() leaves m_current on the item just written, so its record is still there to
        // copy.
        written.append(lzmaInfoOf(*m_current, index));
    }
    return written;
}

QList<LZMAFileInfo> SevenZipDecoder::list(const QString& path)
{
    try {
        ArchiveReader reader(path, ArchiveReader::Format::SevenZip);
        return reader.mapEntries(lzmaInfoOf);
    } catch (const ArchiveFailure& failure) {
        throw libraryError(failure);
    }
}

} // namespace FilePacking::detail
