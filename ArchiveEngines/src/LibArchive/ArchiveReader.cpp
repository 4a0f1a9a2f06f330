/*
 * Walks an archive's entries through libarchive and copies what it reports into Qt values. The
 * constructor opens the file source, enables the readers for one format and opens the handle;
 * next() then advances to a header, after which readData() or skipData() acts on that entry.
 * Failures leave as ArchiveFailure, with a kind worked out from libarchive's error number and
 * message. A fatal status also sets a flag that checkUsable() tests at the start of the later
 * calls.
 */
#include "LibArchive/ArchiveReader.h"

#include <ArchiveEngines/EntryLimits.h>

#include "LibArchive/ArchiveFileSource.h"
#include "LibArchive/LibArchiveFunctions.h"

#include <QTimeZone>

#include <cerrno>
#include <clocale>
#include <vector>

#include <locale.h>

namespace FilePacking::detail {

namespace {

// 64 KiB a read and a write: a page is stored in a handful of system calls.
constexpr std::size_t kReadBufferSize = 64 * 1024;

// The order matters: memory and message tests come before the errno test, so an encryption message
// wins over whatever number came with it. What nothing else claims is Damaged.
ArchiveFailure::Kind classify(archive* handle, int status)
{
    const int number = libArchive().errorNumber(handle);
    const QString message = QString::fromUtf8(libArchive().error_string(handle));
    if (number == ENOMEM)
        return ArchiveFailure::Kind::NoMemory;
    // Without its first letter the word matches "encrypted" and "encryption" alike; libarchive has
    // no separate error number for this case.
    if (message.contains(QLatin1String("ncrypt"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("passphrase"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("password"), Qt::CaseInsensitive))
        return ArchiveFailure::Kind::Encrypted;
    if (message.contains(QLatin1String("Unrecognized archive format")))
        return ArchiveFailure::Kind::UnknownFormat;
    // libarchive reports format errors as EILSEQ ("file format") and its own misuse as
    // EINVAL; other system errors mean the file itself could not be read.
    if (status == ARCHIVE_FATAL && number > 0 && number != EILSEQ && number != EINVAL)
        return ArchiveFailure::Kind::CannotOpen;
    return ArchiveFailure::Kind::Damaged;
}

QDateTime dateOf(time_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), QTimeZone::utc());
}

/// libarchive converts entry names through the current locale's character set; under the
/// "C" locale every name outside ASCII is lost. Each call runs with a UTF-8 character
/// type for its own thread only (`uselocale`), so the process's locale is left alone.
class Utf8Names {
public:
    // The locale is created once, on first use, and kept for the life of the process. If the
    // system has no "C.UTF-8", m_previous stays null and names are converted under the thread's
    // current locale.
    Utf8Names()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8)
            m_previous = uselocale(utf8);
    }
    // Puts back the locale that uselocale returned, so an instance must end on the thread that
    // made it.
    ~Utf8Names()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    // A copy would restore the previous locale a second time, so copying is off.
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

} // namespace

ArchiveFailure::ArchiveFailure(Kind kind, const QString& message, int errnoValue)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_errno(errnoValue)
{
}

void ArchiveReader::Deleter::operator()(archive* handle) const
{
    libArchive().read_free(handle);
}

// The source is built first, so a file that cannot be opened throws CannotOpen before a libarchive
// handle exists.
ArchiveReader::ArchiveReader(const QString& path, Format format)
    : m_source(std::make_unique<ArchiveFileSource>(path))
    , m_handle(libArchive().read_new())
{
    Utf8Names names;
    if (!m_handle)
        throw ArchiveFailure(ArchiveFailure::Kind::NoMemory, QStringLiteral("archive_read_new"));
    archive* handle = m_handle.get();
    switch (format) {
    case Format::Rar:
        libArchive().read_support_format_rar(handle);
        libArchive().read_support_format_rar5(handle);
        break;
    case Format::SevenZip:
        libArchive().read_support_format_7zip(handle);
        break;
    case Format::Zip:
        // The seekable reader trusts the central directory, as ZIP readers that seek do.
        libArchive().read_support_format_zip_seekable(handle);
        break;
    }
    // Anything but ARCHIVE_OK ends construction, even a warning, which is why classify() is given
    // ARCHIVE_FATAL in place of the real status.
    const int status = m_source->open(handle);
    if (status != ARCHIVE_OK) {
        const int number = libArchive().errorNumber(handle);
        const QString message = QString::fromUtf8(libArchive().error_string(handle));
        const auto kind = (number == ENOENT || number == EACCES || number == EISDIR || number == ENOTDIR)
            ? ArchiveFailure::Kind::CannotOpen
            : classify(handle, ARCHIVE_FATAL);
        m_failed = true;
        throw ArchiveFailure(kind, message, number);
    }
}

// Defined here because the header only declares ArchiveFileSource, and unique_ptr needs the full
// type to delete it.
ArchiveReader::~ArchiveReader() = default;

std::int64_t ArchiveReader::bytesRead() const
{
    // The source is null after a move, and the count is then 0.
    return m_source ? m_source->bytesRead() : 0;
}
// The source lives on the heap, so its address, which libarchive holds as callback data, survives
// the move. A moved-from reader has no handle, and checkUsable() refuses it.
ArchiveReader::ArchiveReader(ArchiveReader&&) noexcept = default;
ArchiveReader& ArchiveReader::operator=(ArchiveReader&&) noexcept = default;

void ArchiveReader::checkUsable() const
{
    if (m_failed || !m_handle)
        throw ArchiveFailure(ArchiveFailure::Kind::Refused,
                             QStringLiteral("The archive reader stopped after a fatal error"));
}

// Only ARCHIVE_FATAL makes the reader unusable. After ARCHIVE_FAILED the current operation is
// lost, but the caller may still go on to the next entry.
void ArchiveReader::fail(int status)
{
    archive* handle = m_handle.get();
    if (status == ARCHIVE_FATAL)
        m_failed = true;
    throw ArchiveFailure(classify(handle, status), QString::fromUtf8(libArchive().error_string(handle)),
                         libArchive().errorNumber(handle));
}

std::optional<ArchiveEntry> ArchiveReader::next()
{
    checkUsable();
    Utf8Names names;
    archive_entry* entry = nullptr;
    const int status = libArchive().read_next_header(m_handle.get(), &entry);
    if (status == ARCHIVE_EOF)
        return std::nullopt;
    // libarchive's statuses fall as they get worse: ARCHIVE_FAILED and ARCHIVE_FATAL lie below
    // ARCHIVE_WARN, so an entry read with a warning is still returned.
    if (status < ARCHIVE_WARN)
        fail(status);
    // mapEntries() passes this count minus 1 as the index, so the first entry gets 0.
    ++m_entriesRead;

    ArchiveEntry result;
    // The UTF-8 form is preferred; the raw bytes are used when libarchive cannot convert the name.
    // With neither, the pathname stays empty.
    if (const char* utf8 = libArchive().entry_pathname_utf8(entry))
        result.pathname = QString::fromUtf8(utf8);
    else if (const char* native = libArchive().entry_pathname(entry))
        result.pathname = QString::fromLocal8Bit(native);
    switch (libArchive().entry_filetype(entry)) {
    case AE_IFREG: result.type = ArchiveEntry::Type::File; break;
    case AE_IFDIR: result.type = ArchiveEntry::Type::Directory; break;
    case AE_IFLNK: result.type = ArchiveEntry::Type::SymbolicLink; break;
    default: result.type = ArchiveEntry::Type::Other; break;
    }
    // A size the header does not state stays unset rather than 0; readData() given 0 would reject
    // any data as a mismatch.
    if (libArchive().entry_size_is_set(entry))
        result.size = libArchive().entry_size(entry);
    result.modificationDate = dateOf(libArchive().entry_mtime(entry));
    if (libArchive().entry_birthtime_is_set(entry))
        result.creationDate = dateOf(libArchive().entry_birthtime(entry));
    result.isDataEncrypted = libArchive().entry_is_data_encrypted(entry) != 0;
    if (const char* link = libArchive().entry_symlink_utf8(entry))
        result.linkTarget = QString::fromUtf8(link);
    if (libArchive().entry_hardlink(entry))
        result.isHardLink = true;
    // readData() is not handed the entry, so the flag is kept here for it to test.
    m_encryptedCurrent = result.isDataEncrypted;
    return result;
}

// The size is checked three times: the declared one before reading, the running total before each
// chunk reaches the sink, and the final total for data that ends early. An empty entry returns 0
// without calling the sink.
std::int64_t ArchiveReader::readData(const std::function<bool(const char*, std::size_t)>& sink,
                                     std::optional<std::int64_t> declaredSize)
{
    checkUsable();
    if (m_encryptedCurrent)
        throw ArchiveFailure(ArchiveFailure::Kind::Encrypted,
                             QStringLiteral("The entry is encrypted"));
    constexpr auto limit = static_cast<std::int64_t>(maximumEntrySize);
    if (declaredSize && *declaredSize > limit)
        throw ArchiveFailure(ArchiveFailure::Kind::TooLarge, QStringLiteral("The entry is too large to be read"));
    Utf8Names names;
    std::vector<char> buffer(kReadBufferSize);
    std::int64_t total = 0;
    for (;;) {
        const la_ssize_t count = libArchive().read_data(m_handle.get(), buffer.data(), buffer.size());
        if (count == 0)
            break;
        // A negative count is a libarchive status, not a length.
        if (count < 0)
            fail(static_cast<int>(count));
        total += count;
        if (total > limit)
            throw ArchiveFailure(ArchiveFailure::Kind::TooLarge, QStringLiteral("The entry is too large to be read"));
        // With 100000 declared and chunks of 65536 and 40000, the total reaches 105536 and the
        // second chunk is never passed on; the sink has already taken the first, so the caller
        // must discard what it stored.
        if (declaredSize && total > *declaredSize)
            throw ArchiveFailure(ArchiveFailure::Kind::SizeMismatch,
                                 QStringLiteral("The entry holds more data than its header says"));
        // errno is passed on as the cause, so a sink should leave it set when it returns false, as
        // PartialFile::write() does.
        if (!sink(buffer.data(), static_cast<std::size_t>(count)))
            throw ArchiveFailure(ArchiveFailure::Kind::WriteFailed,
                                 QStringLiteral("The entry's data could not be stored"), errno);
    }
    if (declaredSize && total != *declaredSize)
        throw ArchiveFailure(ArchiveFailure::Kind::SizeMismatch,
                             QStringLiteral("The entry holds less data than its header says"));
    return total;
}

void ArchiveReader::skipData()
{
    checkUsable();
    Utf8Names names;
    // Encryption is not tested here: an entry that readData() would refuse can still be stepped
    // over.
    const int status = libArchive().read_data_skip(m_handle.get());
    if (status < ARCHIVE_WARN)
        fail(status);
}

} // namespace FilePacking::detail
