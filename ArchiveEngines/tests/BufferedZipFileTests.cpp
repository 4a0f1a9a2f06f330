/*
 * Exercises the table of file functions handed to minizip by calling its entries directly, without
 * a ZIP archive. One test writes known bytes and compares reads at scattered offsets with the same
 * slices of the original, along with the position reported afterwards. The other checks that the
 * open function returns null for paths that are not regular files.
 */
#include "Minizip/BufferedZipFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using FilePacking::detail::bufferedZipFileFunctions;

namespace {

// Reads `count` bytes at `offset` through the functions, as minizip does: a seek, then a read.
QByteArray readAt(voidpf stream, ZPOS64_T offset, uLong count, int origin = ZLIB_FILEFUNC_SEEK_SET)
{
    const zlib_filefunc64_def& functions = bufferedZipFileFunctions();
    EXPECT_EQ(functions.zseek64_file(nullptr, stream, offset, origin), 0);
    QByteArray bytes(qsizetype(count), '\0');
    // Cut to the count actually read, so a read past the end compares equal to a shorter slice.
    bytes.resize(qsizetype(functions.zread_file(nullptr, stream, bytes.data(), count)));
    return bytes;
}

TEST(BufferedZipFile, ReadsWhatTheFileHoldsInAnyOrder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("archive.zip");
    QByteArray content;
    // The pattern repeats only every 251 bytes, so a read from the wrong place shows unless it is
    // off by a multiple of that; a shift of 16384 leaves a remainder of 69.
    for (qint64 i = 0; i < 300000; ++i)
        content.append(char((i * 7919) % 251));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content before the functions open the file by themselves.
    file.close();

    const zlib_filefunc64_def& functions = bufferedZipFileFunctions();
    voidpf stream = functions.zopen64_file(nullptr, QFile::encodeName(path).constData(),
                                           ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
    ASSERT_NE(stream, nullptr);
    const qsizetype size = content.size();
    struct Read {
        qsizetype offset;
        uLong count;
    };
    // Forwards, backwards a kilobyte at a time from the end, across blocks, larger than a
    // block, and past the end.
    const QList<Read> reads = {{0, 30},        {46, 100},        {size - 22, 22},   {size - 1046, 1024},
                               {size - 2070, 1024}, {100000, 5}, {16380, 10},      {200, 70000},
                               {size - 10, 50},   {size, 10},    {50, 30},         {250000, 20000}};
    // The reads share one stream, so each meets the buffer and position that the one before left.
    for (const Read& read : reads) {
        SCOPED_TRACE(read.offset);
        // Slicing clips at the end: 50 bytes asked for at size - 10 give 10, and a read at size
        // gives none.
        const QByteArray expected = content.mid(read.offset, qsizetype(read.count));
        EXPECT_EQ(readAt(stream, ZPOS64_T(read.offset), read.count), expected);
        // The position moves by the bytes delivered: from 299990 it reaches 300000, not 300040.
        EXPECT_EQ(functions.ztell64_file(nullptr, stream), ZPOS64_T(read.offset + expected.size()));
    }
    EXPECT_EQ(readAt(stream, 0, 4, ZLIB_FILEFUNC_SEEK_END), QByteArray());
    EXPECT_EQ(functions.ztell64_file(nullptr, stream), ZPOS64_T(size));
    // Having read past the end must not count as a stream error.
    EXPECT_EQ(functions.zerror_file(nullptr, stream), 0);
    EXPECT_EQ(functions.zclose_file(nullptr, stream), 0);
}

TEST(BufferedZipFile, OpensOnlyRegularFilesForReading)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath("pipe.zip");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const zlib_filefunc64_def& functions = bufferedZipFileFunctions();
    const int read = ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING;
    // A FIFO would block the open until a writer comes; a folder or a device is no archive.
    for (const QByteArray& path : {QFile::encodeName(fifo), QFile::encodeName(folder.path()), QByteArray("/dev/zero")})
        EXPECT_EQ(functions.zopen64_file(nullptr, path.constData(), read), nullptr) << path.constData();
    // Null is how an open function tells minizip that it failed.
    EXPECT_EQ(functions.zopen64_file(nullptr, QFile::encodeName(folder.filePath("missing.zip")).constData(), read), nullptr);
}

} // namespace
