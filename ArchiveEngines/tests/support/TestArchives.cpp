/*
 * Builds the archives the engine tests read, and the repeatable bytes that go into them. Each list
 * overload wraps its list with `listed` and hands it to the overload that asks for entries by
 * position, so a large archive needs only its current entry in memory. ZIP and 7z go through
 * minizip and libarchive, while RAR 4 blocks are put together by hand from `putLE` and `rarBlock`.
 * Checked steps pass through `require`, whose exception stops a test before it can run on a
 * half-written archive.
 */
#include "TestArchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <QFile>

#include <stdexcept>

namespace FilePacking::Testing {

namespace {

// Throws rather than asserts, so the check also works in builds with NDEBUG.
void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

// Appends the low `bytes` bytes of `value`, lowest first: 13 in 2 bytes becomes 0D 00. Higher bits
// are dropped. `bytes` must not exceed 8, as a shift by 64 or more is undefined.
void putLE(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// A RAR 4 block: CRC16 (low half of the CRC-32 of everything after it), then the rest.
QByteArray rarBlock(const QByteArray& afterCrc)
{
    QByteArray block;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(afterCrc.constData()),
                           static_cast<uInt>(afterCrc.size()));
    putLE(block, crc & 0xFFFF, 2);
    return block + afterCrc;
}

EntrySource listed(const QList<TestEntry>& entries)
{
    // The list is captured by value, so the source does not depend on the caller's list staying
    // alive.
    return [entries](int position) { return entries[position]; };
}

} // namespace

void writeZip(const QString& path, const QList<TestEntry>& entries, bool deflate)
{
    writeZip(path, int(entries.size()), listed(entries), deflate);
}

void writeZip(const QString& path, int count, const EntrySource& entries, bool deflate)
{
    zipFile zip = zipOpen(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    require(zip, "zipOpen");
    for (int position = 0; position < count; ++position) {
        const TestEntry entry = entries(position);
        zip_fileinfo info {};
        // Months count from 0 here, so this is 5 March 2024, 12:30:00. A fixed time keeps the
        // archives the same from run to run.
        info.tmz_date = {0, 30, 12, 5, 2, 2024};
        require(zipOpenNewFileInZip(zip, entry.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION) == ZIP_OK,
                "zipOpenNewFileInZip");
        if (!entry.data.isEmpty())
            require(zipWriteInFileInZip(zip, entry.data.constData(), static_cast<unsigned>(entry.data.size()))
                        == ZIP_OK, "zipWriteInFileInZip");
        require(zipCloseFileInZip(zip) == ZIP_OK, "zipCloseFileInZip");
    }
    // The central directory is written here, after the last entry; without it a reader would have
    // no list of entries.
    require(zipClose(zip, nullptr) == ZIP_OK, "zipClose");
}

void write7z(const QString& path, const QList<TestEntry>& entries, const char* compression)
{
    write7z(path, int(entries.size()), listed(entries), compression);
}

void write7z(const QString& path, int count, const EntrySource& entries, const char* compression, const char* level)
{
    archive* writer = archive_write_new();
    require(archive_write_set_format_7zip(writer) == ARCHIVE_OK, "7zip format");
    archive_write_set_format_option(writer, "7zip", "compression", compression);
    // Null leaves the level at the library's default.
    if (level)
        archive_write_set_format_option(writer, "7zip", "compression-level", level);
    require(archive_write_open_filename(writer, path.toUtf8().constData()) == ARCHIVE_OK, "open");
    for (int position = 0; position < count; ++position) {
        const TestEntry entry = entries(position);
        archive_entry* header = archive_entry_new();
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        // The trailing "/" only marks a folder in `TestEntry`; here the file type set below
        // carries that, so the slash is cut off.
        archive_entry_set_pathname_utf8(header, (folder ? entry.name.chopped(1) : entry.name).toUtf8().constData());
        archive_entry_set_filetype(header, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(header, folder ? 0755 : 0644);
        archive_entry_set_size(header, folder ? 0 : entry.data.size());
        // 5 March 2024, 12:00:00 UTC.
        archive_entry_set_mtime(header, 1709640000, 0);
        require(archive_write_header(writer, header) == ARCHIVE_OK, "header");
        // `archive_write_data` returns the number of bytes taken, so a short write is caught as
        // well as an error.
        if (!folder && !entry.data.isEmpty())
            require(archive_write_data(writer, entry.data.constData(), static_cast<size_t>(entry.data.size()))
                        == entry.data.size(), "data");
        archive_entry_free(header);
    }
    // Checked like the writes, because the 7z writer puts out its closing header only once all
    // entries are known.
    require(archive_write_close(writer) == ARCHIVE_OK, "close");
    archive_write_free(writer);
}

void writeRar4(const QString& path, const QList<TestEntry>& entries)
{
    writeRar4(path, int(entries.size()), listed(entries));
}

void writeRar4(const QString& path, int count, const EntrySource& entries)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "open rar");
    auto put = [&file](const QByteArray& bytes) { require(file.write(bytes) == bytes.size(), "write rar"); };
    // The marker is a fixed sequence, so it does not go through `rarBlock`, which would put a
    // computed CRC in front.
    QByteArray out = QByteArray::fromHex("526172211a0700");
    QByteArray main;
    putLE(main, 0x73, 1);
    putLE(main, 0, 2);
    // The block's full size, including the CRC that `rarBlock` adds: 2 + 1 + 2 + 2 + 6 = 13.
    putLE(main, 13, 2);
    putLE(main, 0, 6);
    out += rarBlock(main);
    put(out);
    for (int position = 0; position < count; ++position) {
        const TestEntry entry = entries(position);
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        const QByteArray name = (folder ? entry.name.chopped(1) : entry.name).toUtf8();
        const QByteArray& data = entry.data;
        std::uint32_t flags = 0x8000;                      // a data area follows
        if (folder)
            flags |= 0x00E0;                               // the directory "dictionary"
        // Only the flag is set; the data is still written as it is.
        if (entry.encrypted)
            flags |= 0x0004;
        QByteArray header;
        putLE(header, 0x74, 1);
        putLE(header, flags, 2);
        // The fixed fields take 30 bytes and the CRC 2 more, so "p.jpg" gives 32 + 5 = 37. A field
        // added to or removed from the header must change the 32 too.
        putLE(header, 32 + name.size(), 2);
        // This stays true even when `declaredSize` lies, because a reader uses it to find the
        // block after the data.
        putLE(header, data.size(), 4);                     // packed size (stored)
        putLE(header, entry.declaredSize.value_or(static_cast<std::uint32_t>(data.size())), 4); // unpacked size
        putLE(header, 3, 1);                               // Unix host
        putLE(header, crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())), 4);
        putLE(header, 0x58654E1D, 4);                      // 2024-03-05 09:48:58 as a DOS time
        putLE(header, 20, 1);                              // version needed
        putLE(header, 0x30, 1);                            // stored
        // Counted in UTF-8 bytes, not characters, to match what is appended below.
        putLE(header, name.size(), 2);
        putLE(header, folder ? 040755 : 0100644, 4);
        header += name;
        put(rarBlock(header));
        // The data follows its header outside the block, so the header's CRC does not cover it;
        // the data has its own CRC in the header.
        put(data);
    }
    QByteArray end;
    putLE(end, 0x7B, 1);
    putLE(end, 0x4000, 2);
    // 2 for the CRC, then 1 + 2 + 2 for the fields: 7, with no body.
    putLE(end, 7, 2);
    put(rarBlock(end));
}

void damageFirst(const QString& path, const QByteArray& needle)
{
    QFile file(path);
    require(file.open(QIODevice::ReadWrite), "open for damage");
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(needle);
    require(at >= 0, "needle not found");
    // Inverting always changes the byte, for example 0x41 to 0xBE, and keeps the file's length, so
    // offsets stored in the archive still hold.
    bytes[at] = static_cast<char>(~bytes[at]);
    // `readAll` left the position at the end; without the seek the damaged copy would be appended
    // after the intact one.
    file.seek(0);
    require(file.write(bytes) == bytes.size(), "write damage");
}

QByteArray pageBytes(int seed, int size)
{
    QByteArray bytes(size, '\0');
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every platform. A
    // smaller `size` gives a prefix of a larger one.
    std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(seed);
    for (int i = 0; i < size; ++i) {
        state = state * 16777619u + 0x9E3779B9u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods: its lowest byte has a cycle of at most 256 steps.
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace FilePacking::Testing
