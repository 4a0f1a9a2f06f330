/*
 * Exercises LZMAUnpacker on 7z archives written on the spot: how often it opens a decoder, whether
 * reading into memory cleans up, what a failure halfway leaves behind and how an empty archive
 * reads. The fixture writes the archive into its own temporary folder and returns an engine over
 * it. Tests that extract single entries list them with contentInfo() first and pass them back to
 * unpack().
 */
#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/LZMAUnpacker.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;

namespace {

class LZMAUnpackerTest : public ::testing::Test {
protected:
    // Tests that damage an archive pass "copy", which stores the pages as they are, so that a
    // page's own bytes can be found in the file.
    std::shared_ptr<LZMAUnpacker> engineFor(const QList<TestEntry>& entries, const char* compression = "lzma2")
    {
        write7z(archive(), entries, compression);
        return std::make_shared<LZMAUnpacker>(filePath(archive()));
    }
    QString archive() const { return m_folder.filePath(QStringLiteral("book.cb7")); }
    QString out()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("out"));
        return m_folder.filePath(QStringLiteral("out"));
    }

    QTemporaryDir m_folder;
};

TEST_F(LZMAUnpackerTest, ASolidArchiveIsDecodedOnceWhenPagesComeInOrder)
{
    QList<TestEntry> pages;
    for (int i = 0; i < 6; ++i)
        pages.append({QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')), pageBytes(i)});
    auto engine = engineFor(pages);
    ASSERT_TRUE(wait(engine->isValidFormat()));
    ASSERT_TRUE(wait(engine->isValidFormat()));
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 6);

    for (const LZMAFileInfo& entry : entries)
        EXPECT_EQ(contentsOf(wait(engine->unpack(entry, folderPath(out()))).absolutePath()),
                  pageBytes(int(entry.index())));
    // Six extractions in archive order share one decoder. Opening one per page would decode the
    // solid data again from its start each time.
    EXPECT_EQ(wait(engine->decoderOpenCount()), 1);

    // Index 2 lies behind the last page read, and a decoder only runs forward, so a second open is
    // expected.
    EXPECT_EQ(wait(engine->unpack(entries[2])), pageBytes(2));
    EXPECT_EQ(wait(engine->decoderOpenCount()), 2);
}

TEST_F(LZMAUnpackerTest, ReadingIntoMemoryLeavesNoScratchFolder)
{
    const QByteArray page = pageBytes(1, 4000);
    auto engine = engineFor({{"001.jpg", page}, {"002.jpg", pageBytes(2, 4000)}}, "copy");
    const PrivateTemporaryFolder scratch;
    const auto entries = wait(engine->contentInfo());
    EXPECT_EQ(wait(engine->unpack(entries[0])), page);

    damageFirst(archive(), pageBytes(2, 4000).mid(1000, 16));
    // A new engine reads the damaged file, so nothing the first one holds from before the damage
    // can answer.
    auto damaged = std::make_shared<LZMAUnpacker>(filePath(archive()));
    EXPECT_TRUE(errorOf(damaged->unpack(entries[1])));
    EXPECT_TRUE(scratch.contents().isEmpty());
}

TEST_F(LZMAUnpackerTest, WholeExtractionStopsAtTheFirstFailureKeepingWhatWasWritten)
{
    const QByteArray second = pageBytes(2, 4000);
    auto engine = engineFor({{"001.jpg", pageBytes(1)}, {"002.jpg", second}, {"003.jpg", pageBytes(3)}}, "copy");
    damageFirst(archive(), second.mid(1000, 16));
    EXPECT_TRUE(errorOf(engine->unpack(folderPath(out()))));
    // 001.jpg comes before the damage and stays, 002.jpg leaves no part of itself and 003.jpg is
    // not reached.
    EXPECT_EQ(treeOf(out()), QStringList({"001.jpg"}));
}

TEST_F(LZMAUnpackerTest, AnEmptyArchiveListsNothing)
{
    auto engine = engineFor({});
    EXPECT_TRUE(wait(engine->isValidFormat()));
    EXPECT_TRUE(wait(engine->contentInfo()).isEmpty());
    const auto summary = wait(engine->unpack(folderPath(out())));
    EXPECT_TRUE(summary.unpackedFiles.isEmpty());
    EXPECT_LE(summary.startDate, summary.finishDate);
}

} // namespace
