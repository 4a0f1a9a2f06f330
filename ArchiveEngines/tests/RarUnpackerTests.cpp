/*
 * Exercises RarUnpacker on RAR 4 archives that the test writer builds field by field, which allows
 * headers no ordinary archive has, such as a false size. The tests follow an entry from its listed
 * header to extraction and check that trouble with its data shows at extraction, not at listing.
 * kindOf() reduces a thrown error to its RarError kind for comparison.
 */
#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/RarUnpacker.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;

namespace {

class RarUnpackerTest : public ::testing::Test {
protected:
    std::shared_ptr<RarUnpacker> engineFor(const QList<TestEntry>& entries)
    {
        writeRar4(archive(), entries);
        return std::make_shared<RarUnpacker>(filePath(archive()));
    }
    QString archive() const { return m_folder.filePath(QStringLiteral("book.cbr")); }
    QString out()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("out"));
        return m_folder.filePath(QStringLiteral("out"));
    }

    QTemporaryDir m_folder;
};

std::optional<RarError::Kind> kindOf(const std::exception_ptr& error)
{
    const auto* rar = as<RarError>(error);
    // An error of another type gives nullopt, so a comparison with a kind fails instead of
    // following a null pointer.
    return rar ? std::optional(rar->kind()) : std::nullopt;
}

TEST_F(RarUnpackerTest, ListsHeadersWithTheirFields)
{
    auto engine = engineFor({{"Pages/", {}}, {"Pages/001.jpg", pageBytes(1, 1234)}});
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].isDirectory());
    EXPECT_EQ(entries[1].fileName(), QStringLiteral("001.jpg"));
    EXPECT_EQ(entries[1].uncompressedSize(), 1234);
    EXPECT_FALSE(entries[1].isEncryptedWithPassword());
    ASSERT_TRUE(entries[1].timestamp().has_value());
    EXPECT_EQ(entries[1].timestamp()->date(), QDate(2024, 3, 5));
}

TEST_F(RarUnpackerTest, AnEncryptedEntryIsListedButNeverExtracted)
{
    auto engine = engineFor({{"001.jpg", pageBytes(1)}, {"002.jpg", pageBytes(2), true}});
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[1].isEncryptedWithPassword());
    EXPECT_EQ(kindOf(errorOf(engine->unpack(entries[1], folderPath(out())))), RarError::Kind::missingPassword);

    // Asked for alone, the encrypted entry is an error; in a whole extraction it is passed over,
    // and the summary names just the file that was written.
    const auto summary = wait(engine->unpack(folderPath(out())));
    ASSERT_EQ(summary.unpackedFiles.size(), 1);
    EXPECT_EQ(summary.unpackedFiles[0]->archivePath(), QStringLiteral("001.jpg"));
    EXPECT_EQ(treeOf(out()), QStringList({"001.jpg"}));
}

TEST_F(RarUnpackerTest, AnEmptyArchiveOpensWithoutEntries)
{
    auto engine = engineFor({});
    // An archive without entries is valid here, whereas MinizipUnpacker refuses an empty zip.
    EXPECT_TRUE(wait(engine->isValidFormat()));
    EXPECT_TRUE(wait(engine->contentInfo()).isEmpty());
    EXPECT_TRUE(wait(engine->unpack(folderPath(out()))).unpackedFiles.isEmpty());
}

TEST_F(RarUnpackerTest, ASizeThatLiesIsAnErrorNotACrash)
{
    // The last field is the size the header declares in place of the true 3000 bytes: 4294967295
    // for the first entry and 10 for the second, so both too large and too small are covered.
    auto engine = engineFor({{"001.jpg", pageBytes(1, 3000), false, 0xFFFFFFFFu},
                             {"002.jpg", pageBytes(2, 3000), false, 10u}});
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 2);
    // Listing repeats the declared size as it stands. As the largest unsigned 32-bit value it must
    // not come back as -1.
    EXPECT_EQ(entries[0].uncompressedSize(), 0xFFFFFFFF);
    for (const RarFileInfo& entry : entries) {
        // Reading into memory and writing to a folder are both tried, since either could size its
        // buffer or file by the header.
        EXPECT_TRUE(errorOf(engine->unpack(entry)));
        EXPECT_TRUE(errorOf(engine->unpack(entry, folderPath(out()))));
    }
    EXPECT_TRUE(treeOf(out()).isEmpty());
}

TEST_F(RarUnpackerTest, WholeExtractionMakesTheFoldersItNeeds)
{
    // No entry announces "Other/", so that folder has to come from the path of 002.jpg, while
    // "Chapter/" has an entry of its own.
    auto engine = engineFor({{"Chapter/", {}}, {"Chapter/001.jpg", pageBytes(1)}, {"Other/002.jpg", pageBytes(2)}});
    const auto summary = wait(engine->unpack(folderPath(out())));
    // Counts entries, so the folder made for "Other/002.jpg" does not appear.
    EXPECT_EQ(summary.unpackedFiles.size(), 3);
    EXPECT_EQ(contentsOf(out() + "/Chapter/001.jpg"), pageBytes(1));
    EXPECT_EQ(contentsOf(out() + "/Other/002.jpg"), pageBytes(2));
}

TEST_F(RarUnpackerTest, FilesOfAnotherKindAreBadArchives)
{
    // The name ends in .cbr, so only the content can give the file away.
    QFile text(m_folder.filePath("notes.cbr"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words, no archive");
    text.close();
    auto engine = std::make_shared<RarUnpacker>(filePath(text.fileName()));
    EXPECT_FALSE(wait(engine->isValidFormat()));
    EXPECT_EQ(kindOf(errorOf(engine->contentInfo())), RarError::Kind::badArchive);
}

} // namespace
