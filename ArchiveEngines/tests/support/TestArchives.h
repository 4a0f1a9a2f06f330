#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace FilePacking::Testing {

/// One entry of a test archive. A name ending in "/" is a folder.
struct TestEntry {
    QString name;
    QByteArray data;
    bool encrypted = false;   ///< RAR only: mark the entry's data as encrypted
    std::optional<std::uint32_t> declaredSize = std::nullopt;  ///< RAR only: an unpacked size that lies
};

/// Makes the entry at a position; lets large archives be written one entry at a time.
using EntrySource = std::function<TestEntry(int)>;

/// A ZIP archive written with minizip; `deflate` false stores the data as it is, so tests
/// can find and damage it.
void writeZip(const QString& path, const QList<TestEntry>& entries, bool deflate = true);
void writeZip(const QString& path, int count, const EntrySource& entries, bool deflate = true);

/// A 7z archive written with libarchive's writer (one solid LZMA block, or stored with
/// `compression` "copy").
void write7z(const QString& path, const QList<TestEntry>& entries, const char* compression = "lzma2");
void write7z(const QString& path, int count, const EntrySource& entries, const char* compression = "lzma2",
             const char* level = nullptr);

/// A RAR 4 archive, stored method, written by hand: marker block, archive header, one file
/// header per entry (with its CRCs) followed by the data, and the end-of-archive block.
void writeRar4(const QString& path, const QList<TestEntry>& entries);
void writeRar4(const QString& path, int count, const EntrySource& entries);

/// Flips the bits of the byte at the first occurrence of `needle` in the file (a way to
/// damage an entry's stored data).
void damageFirst(const QString& path, const QByteArray& needle);

/// Bytes of a recognisable page: `size` bytes made from `seed`.
QByteArray pageBytes(int seed, int size = 1000);

} // namespace FilePacking::Testing
