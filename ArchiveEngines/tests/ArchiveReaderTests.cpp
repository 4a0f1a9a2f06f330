/*
 * Checks ArchiveReader on small RAR, 7z and ZIP archives written into temporary folders. The tests
 * cover what the reader refuses (reads after a fatal error, sizes that do not match or pass the
 * limit, paths that are not regular files) and how little it reads to list a ZIP. Expected
 * failures follow one pattern: the call sits in a try block, FAIL marks the line that must not be
 * reached, and the catch compares the kind of ArchiveFailure.
 */
#include "LibArchive/ArchiveReader.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/EntryLimits.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace FilePacking::detail;
using namespace FilePacking::Testing;

namespace {

TEST(ArchiveReader, RefusesEveryReadAfterAFatalError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.7z");
    write7z(path, {{"001.jpg", pageBytes(1, 50000)}, {"002.jpg", pageBytes(2, 50000)}});
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 2));

    // The signature at the start opens the archive; its headers, at the end, are gone.
    ArchiveReader reader(path, ArchiveReader::Format::SevenZip);
    // Kept outside the catch so that a first read that does not throw fails at the ASSERT below.
    std::optional<ArchiveFailure::Kind> first;
    try {
        reader.next();
    } catch (const ArchiveFailure& failure) {
        first = failure.kind();
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, ArchiveFailure::Kind::Damaged);
    try {
        reader.next();
        FAIL() << "a reader that failed fatally read on";
    } catch (const ArchiveFailure& failure) {
        // Refused, not Damaged again: the second call is turned away because of the earlier
        // failure.
        EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::Refused);
    }
}

TEST(ArchiveReader, DataLongerOrShorterThanItsHeaderIsAnError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.cbr");
    writeRar4(path, {{"001.jpg", pageBytes(1, 3000)}});
    // The entry holds 3000 bytes, so 100 is 2900 too few and 5000 is 2000 too many; both must end
    // in the same kind of failure.
    for (const std::int64_t declared : {std::int64_t(100), std::int64_t(5000)}) {
        ArchiveReader reader(path, ArchiveReader::Format::Rar);
        ASSERT_TRUE(reader.next());
        QByteArray bytes;
        try {
            reader.readData([&](const char* data, std::size_t count) {
                bytes.append(data, qsizetype(count));
                return true;
            }, declared);
            FAIL() << "declared " << declared;
        } catch (const ArchiveFailure& failure) {
            EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::SizeMismatch);
        }
        // Some data may reach the sink before the mismatch shows, but no more than the entry
        // holds.
        EXPECT_LE(bytes.size(), 3000);
    }
}

TEST(ArchiveReader, ADeclaredSizePastTheEntryLimitIsRefusedBeforeAnyData)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.cbr");
    writeRar4(path, {{"001.jpg", pageBytes(1, 3000)}});
    ArchiveReader reader(path, ArchiveReader::Format::Rar);
    ASSERT_TRUE(reader.next());
    bool sinkCalled = false;
    try {
        // The lambda assigns and returns true at once, so a single call would leave a trace. The
        // size is the smallest one past the limit, while the real data is only 3000 bytes, so the
        // refusal must come from the declared size.
        reader.readData([&](const char*, std::size_t) { return sinkCalled = true; },
                        std::int64_t(FilePacking::maximumEntrySize) + 1);
        FAIL() << "an entry past the limit was read";
    } catch (const ArchiveFailure& failure) {
        EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::TooLarge);
    }
    EXPECT_FALSE(sinkCalled);
}

} // namespace

TEST(ArchiveReader, ListingAZipReadsItsHeadersNotItsData)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.epub");
    constexpr int count = 40;
    constexpr int pageSize = 200000;
    writeZip(path, count, [](int i) { return TestEntry{QStringLiteral("page-%1.jpg").arg(i), pageBytes(i, pageSize)}; },
             false);

    ArchiveReader reader(path, ArchiveReader::Format::Zip);
    const QList<QString> names = reader.mapEntries([](const ArchiveEntry& entry, std::uint64_t) { return entry.pathname; });
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(names.last(), QStringLiteral("page-39.jpg"));
    // A small read at each local header and the central directory: far less than one page.
    EXPECT_LT(reader.bytesRead(), pageSize);

    // The data still read whole, in full blocks.
    ArchiveReader again(path, ArchiveReader::Format::Zip);
    // A second reader is needed because the first has walked to the end.
    ASSERT_TRUE(again.next());
    QByteArray first;
    again.readData([&](const char* data, std::size_t size) {
        first.append(data, qsizetype(size));
        return true;
    });
    EXPECT_EQ(first, pageBytes(0, pageSize));
}

TEST(ArchiveReader, OnlyARegularFileIsOpened)
{
    QTemporaryDir folder;
    // A FIFO would block the open until a writer came; a device would be read without end.
    const QString fifo = folder.filePath("pipe.cbr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder.path(), folder.filePath("missing.cbr"), fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        try {
            ArchiveReader reader(path, ArchiveReader::Format::Rar);
            FAIL() << "opened";
        } catch (const ArchiveFailure& failure) {
            EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::CannotOpen);
            // A folder or /dev/zero can be opened for reading without a system error, so the
            // reader has to supply an error number itself in those cases.
            EXPECT_NE(failure.errnoValue(), 0);
        }
    }
}
