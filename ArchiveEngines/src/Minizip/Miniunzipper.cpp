/*
 * Walks the entries of a ZIP archive through minizip and writes them under a destination folder.
 * The move methods shift minizip's current entry and `m_index` together, and extraction and
 * listing act on whatever entry is current. Extraction reads the record, checks the stored name,
 * creates the folders, then inflates into a partial file that is committed only after size and
 * checksum agree. Errors about an entry carry its index; `currentFileInfo()` throws them, while
 * `unzipCurrentFile()` returns them.
 */
#include "Minizip/Miniunzipper.h"

#include <Fundrel/Dates.h>
#include <Fundrel/StringPath.h>
#include "Common/EntryTarget.h"
#include "Common/PartialFile.h"

#include <sys/stat.h>

namespace FilePacking {

namespace {

// 64 KiB a write: a page of a few hundred KiB is stored in a handful of system calls.
constexpr std::uint32_t kBufferSize = 64 * 1024;
constexpr uLong kEncryptedFlag = 0x1;

bool namesDirectory(const QString& name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

QString parentOf(const QString& relative)
{
    // `a/b/c.png` gives `a/b`; `c.png` has no slash and gives an empty text, which stands for the
    // destination itself.
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

} // namespace

Miniunzipper::Miniunzipper(QString sourcePath)
    : m_sourcePath(std::move(sourcePath))
    , m_buffer(kBufferSize, 0)
{
}

void Miniunzipper::open()
{
    m_index = 0;
    detail::UnzipHandle zip(m_sourcePath);
    struct stat attributes {};
    if (::stat(m_sourcePath.toUtf8().constData(), &attributes) != 0)
        throw ZipError(ZipError::Case::UnableToReadZipFileAttributes);
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK)
        throw ZipError(ZipError::Case::UnableToOpenZipFile);
    // `m_zip` takes over only a handle that stands on an entry; one that fails a check above is
    // closed by its own destructor.
    m_zip = std::move(zip);
}

void Miniunzipper::close()
{
    m_zip.reset();
}

bool Miniunzipper::goToNextFile()
{
    if (!m_zip || unzGoToNextFile(m_zip.get()) != UNZ_OK)
        return false;
    // Counts only successful moves, so the index stays on the last entry when the walk ends.
    ++m_index;
    return true;
}

bool Miniunzipper::goToFirstFile()
{
    m_index = 0;
    return m_zip && unzGoToFirstFile(m_zip.get()) == UNZ_OK;
}

ZipFileInfo Miniunzipper::fileInfo(const unz_file_info& record)
{
    // The name is sized by the record (at most 64 KiB) and read up to its first zero byte.
    QByteArray name(static_cast<qsizetype>(record.size_filename) + 1, '\0');
    unz_file_info again {};
    // The caller's record gives just the length, so the entry is queried again for its name. On
    // failure the name becomes empty, which `unzipCurrentFile` refuses.
    if (unzGetCurrentFileInfo(m_zip.get(), &again, name.data(), record.size_filename + 1,
                              nullptr, 0, nullptr, 0) != UNZ_OK)
        name.fill('\0');
    name[static_cast<qsizetype>(record.size_filename)] = '\0';
    const QString text = QString::fromUtf8(name.constData());
    return ZipFileInfo(Fundrel::lastPathComponent(text), text,
                       Fundrel::date(static_cast<std::uint32_t>(record.dosDate)),
                       record.compressed_size, record.uncompressed_size, namesDirectory(text), m_index);
}

ZipFileInfo Miniunzipper::currentFileInfo()
{
    // Opening makes minizip check the entry's local header, so an entry it cannot open is reported
    // here although only the directory record is used.
    detail::OpenCurrentEntry entry(m_zip.get());
    if (!entry.isOpen())
        throw ZipError::unableToOpenFile(m_index);
    unz_file_info record {};
    if (unzGetCurrentFileInfo(m_zip.get(), &record, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw ZipError::unableToReadFileInfo(m_index);
    return fileInfo(record);
}

std::variant<Miniunzipper::MiniuzippedFile, ZipError>
Miniunzipper::unzipCurrentFile(const QString& destination)
{
    detail::OpenCurrentEntry entry(m_zip.get());
    if (!entry.isOpen())
        return ZipError::unableToOpenFile(m_index);
    unz_file_info record {};
    if (unzGetCurrentFileInfo(m_zip.get(), &record, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipError::unableToReadFileInfo(m_index);
    const ZipFileInfo info = fileInfo(record);

    const auto relative = detail::EntryTarget::normalised(info.archivePath());
    // An empty path is accepted only for a folder entry, where it means the destination itself.
    // These checks come before `createFolders`, so a refused name creates nothing on disk.
    if (!relative || (relative->isEmpty() && !info.isDirectory())
        || !detail::EntryTarget::hasNoLinks(destination, *relative))
        return ZipError::unableToWriteFile(
            detail::EntryTarget::join(destination, relative.value_or(info.archivePath())), m_index);
    const QString target = detail::EntryTarget::join(destination, *relative);

    const QString container = info.isDirectory() ? *relative : parentOf(*relative);
    if (!detail::EntryTarget::createFolders(destination, container))
        return ZipError::unableToCreateFileContainer(target, m_index);

    if (!info.isDirectory()) {
        // No password is ever given: encrypted data would only inflate to garbage.
        if (record.flag & kEncryptedFlag)
            return ZipError::unableToOpenFile(m_index);
        if (auto failure = writeCurrentFile(target, record, entry))
            return *failure;
    }
    return MiniuzippedFile{target, info};
}

std::optional<ZipError> Miniunzipper::writeCurrentFile(const QString& target, const unz_file_info& record,
                                                       detail::OpenCurrentEntry& entry)
{
    // A declared size past the limit is refused before a byte is inflated; minizip never
    // reads past the declared size, and the file stops at the limit in any case.
    if (record.uncompressed_size > maximumEntrySize)
        return ZipError::unableToExtractData(m_index);
    detail::PartialFile file(target);
    if (!file.isOpen())
        return ZipError::unableToWriteFile(target, m_index);
    std::uint64_t total = 0;
    for (;;) {
        // An entry of 100000 bytes can arrive as 65536, then 34464, then 0, leaving `total` at the
        // declared 100000.
        const int count = unzReadCurrentFile(m_zip.get(), m_buffer.data(), kBufferSize);
        if (count == 0)
            break;
        if (count < 0)
            return ZipError::unableToExtractData(m_index);
        total += static_cast<std::uint64_t>(count);
        if (!file.write(m_buffer.data(), static_cast<std::size_t>(count)))
            return ZipError::unableToWriteFile(target, m_index);
    }
    // minizip checks the CRC only when the whole declared size was read: a shorter stream
    // is a damaged entry, not a short page.
    if (total != record.uncompressed_size || entry.close() != UNZ_OK)
        return ZipError::unableToExtractData(m_index);
    // The commit waits for `entry.close()` because that result holds the checksum verdict. The
    // destructor of `entry` then has nothing left to close.
    if (!file.commit())
        return ZipError::unableToWriteFile(target, m_index);
    return std::nullopt;
}

bool Miniunzipper::isValidArchive(const QString& path)
{
    // A handle of its own leaves the walk of any `Miniunzipper` object untouched.
    detail::UnzipHandle zip(path);
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK)
        return false;
    do {
        unz_file_info record {};
        if (unzGetCurrentFileInfo(zip.get(), &record, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // Judged from the directory records without inflating data; one entry in another method,
        // such as bzip2 (12), rejects the whole archive.
        if (record.compression_method != 0 && record.compression_method != Z_DEFLATED)
            return false;
    } while (unzGoToNextFile(zip.get()) == UNZ_OK);
    return true;
}

} // namespace FilePacking
