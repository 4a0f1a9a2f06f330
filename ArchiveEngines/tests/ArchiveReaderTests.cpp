#include "LibArchive/ArchiveReader.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/EntryLimits.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::Refused);
    }
}

TEST(ArchiveReader, DataLongerOrShorterThanItsHeaderIsAnError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("book.cbr");
    writeRar4(path, {{"001.jpg", pageBytes(1, 3000)}});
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
        reader.readData([&](const char*, std::size_t) { return sinkCalled = true; },
                        std::int64_t(FilePacking::maximumEntrySize) + 1);
        FAIL() << "an entry past the limit was read";
    } catch (const ArchiveFailure& failure) {
        EXPECT_EQ(failure.kind(), ArchiveFailure::Kind::TooLarge);
    }
    EXPECT_FALSE(sinkCalled);
}

} // namespace
