/*
 * Serves the three RAR requests: check, list, and extract one entry. Each call makes its own local
 * ArchiveReader, so no state is shared between calls. A failure while opening becomes badArchive,
 * whatever its kind, while one during listing or extraction is translated by rarError().
 * Extraction walks the headers forward to the wanted index, checks the name found there, collects
 * the data in memory and finally compares it with a checksum if one was passed in.
 */
#include "Rar/RarArchive.h"

#include <Fundrel/Dates.h>
#include <Fundrel/StringPath.h>
#include "Common/EntryTarget.h"
#include "LibArchive/ArchiveReader.h"

#include <QTimeZone>

#include <zlib.h>

namespace FilePacking::detail {

namespace {

RarError rarError(const ArchiveFailure& failure)
{
    using Kind = RarError::Kind;
    const QString detail = QString::fromStdString(failure.what());
    // Kinds with no closer RarError leave the switch and become unknown, among them a size
    // mismatch.
    switch (failure.kind()) {
    case ArchiveFailure::Kind::NoMemory: return RarError(Kind::noMemory, detail);
    case ArchiveFailure::Kind::Damaged: return RarError(Kind::badData, detail);
    case ArchiveFailure::Kind::UnknownFormat: return RarError(Kind::unknownFormat, detail);
    case ArchiveFailure::Kind::CannotOpen: return RarError(Kind::openError, detail);
    case ArchiveFailure::Kind::Encrypted: return RarError(Kind::missingPassword, detail);
    case ArchiveFailure::Kind::SizeMismatch:
    case ArchiveFailure::Kind::TooLarge:
    case ArchiveFailure::Kind::WriteFailed:
    case ArchiveFailure::Kind::Refused: break;
    }
    return RarError(Kind::unknown, detail);
}

ArchiveReader openReader(const QString& path)
{
    try {
        return ArchiveReader(path, ArchiveReader::Format::Rar);
    } catch (const ArchiveFailure& failure) {
        // Whatever the reason, an archive that does not open is a bad archive.
        throw RarError(RarError::Kind::badArchive, QString::fromStdString(failure.what()));
    }
}

RarFileInfo infoOf(const ArchiveEntry& entry, std::uint64_t index)
{
    QDateTime timestamp = entry.modificationDate;
    // A missing date or one before 1970 becomes the epoch in UTC, so the record holds a valid
    // timestamp.
    if (!timestamp.isValid() || timestamp.toSecsSinceEpoch() < 0)
        timestamp = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    return RarFileInfo(Fundrel::lastPathComponent(entry.pathname), index, entry.pathname, timestamp,
                       entry.size.value_or(0), 0, entry.isDataEncrypted,
                       entry.type == ArchiveEntry::Type::Directory);
}

} // namespace

void RarArchive::openAndDescribe(const QString& path)
{
    ArchiveReader reader = openReader(path);
    try {
        // The returned entry is not looked at: reading the first header without an exception is
        // the whole test.
        reader.next();
    } catch (const ArchiveFailure& failure) {
        throw RarError(RarError::Kind::badArchive, QString::fromStdString(failure.what()));
    }
}

QList<RarFileInfo> RarArchive::list(const QString& path)
{
    ArchiveReader reader = openReader(path);
    try {
        return reader.mapEntries(infoOf);
    } catch (const ArchiveFailure& failure) {
        throw rarError(failure);
    }
}

QByteArray RarArchive::extract(const QString& path, const RarFileInfo& wanted,
                               const std::optional<StoredChecksum>& checksum)
{
    ArchiveReader reader = openReader(path);
    QByteArray bytes;
    try {
        std::optional<ArchiveEntry> entry;
        // entriesRead() counts the entry just returned, so index 2 needs three reads: the loop
        // goes on at 1 and 2 and stops at 3. Running out of entries ends it with an empty
        // optional.
        do {
            entry = reader.next();
        } while (entry && reader.entriesRead() <= wanted.index());
        // The index alone could point at another entry if the archive changed since it was listed,
        // so the name must match too.
        if (!entry || entry->pathname != wanted.archivePath())
            throw RarError(RarError::Kind::unknown, QStringLiteral("No such entry"));
        if (entry->type == ArchiveEntry::Type::Directory)
            return bytes;
        // We never make links: a link entry gives its (empty) data, but one that would
        // point out of the folder is refused like a name that leads out.
        if (entry->type == ArchiveEntry::Type::SymbolicLink
            && EntryTarget::linkLeavesFolder(entry->pathname, entry->linkTarget))
            throw RarError(RarError::Kind::unknown, QStringLiteral("The link leads out of the archive"));
        reader.readData([&bytes](const char* data, std::size_t count) {
            bytes.append(data, static_cast<qsizetype>(count));
            return true;
        }, entry->size.value_or(0));
    } catch (const ArchiveFailure& failure) {
        throw rarError(failure);
    }
    // The CRC is compared only when its recorded size equals the number of bytes read; otherwise
    // the record is ignored. crc32_z() takes a size_t-wide length, where crc32() takes a 32-bit
    // one.
    if (checksum && checksum->unpackedSize == static_cast<std::uint64_t>(bytes.size())
        && crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<z_size_t>(bytes.size())) != checksum->crc32)
        throw RarError(RarError::Kind::badData, QStringLiteral("CRC error in %1").arg(wanted.archivePath()));
    return bytes;
}

} // namespace FilePacking::detail
