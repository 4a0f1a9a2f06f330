/*
 * Checks two parts of keeping extracted entries within bounds: PartialFile stops writing at a byte
 * limit and removes what it wrote, and declaredSize() gets the announced size out of each engine's
 * file info.
 */
#include "Common/PartialFile.h"

#include <ArchiveEngines/EntryLimits.h>
#include <ArchiveEngines/LZMAFileInfo.h>
#include <ArchiveEngines/RarFileInfo.h>
#include <ArchiveEngines/ZipFileInfo.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using FilePacking::detail::PartialFile;

namespace {

TEST(PartialFile, StopsAnEntryThatOutgrowsItsLimitAndLeavesNothing)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("page.jpg");
    {
        // With a limit of 10, writes of 6 and 4 bytes fit exactly; one more byte would make 11 and
        // is refused.
        PartialFile file(target, 10);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.write("123456", 6));
        EXPECT_TRUE(file.write("7890", 4)); // exactly the limit
        // Cleared first, so EFBIG below can only come from this write.
        errno = 0;
        EXPECT_FALSE(file.write("1", 1));
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_FALSE(QFile::exists(target));
    // An empty folder also rules out leftovers under another name.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(EntryLimits, ReadTheSizeEachEngineDeclares)
{
    using FilePacking::declaredSize;
    // 1 << 31 is one more than a signed 32-bit integer holds, so narrowing on the way would show.
    EXPECT_EQ(declaredSize(FilePacking::ZipFileInfo("a.jpg", "a.jpg", std::nullopt, 10, std::uint64_t(1) << 31, false, 0)),
              std::uint64_t(1) << 31);
    EXPECT_EQ(declaredSize(FilePacking::LZMAFileInfo("a.jpg", "a.jpg", QDateTime(), 0, 42, false, 0)), 42u);
    EXPECT_EQ(declaredSize(FilePacking::RarFileInfo("a.jpg", 0, "a.jpg", std::nullopt, 7, 0, false, false)), 7u);
    // A negative size means none is known; converted to unsigned it would become a huge limit.
    EXPECT_EQ(declaredSize(FilePacking::RarFileInfo("a.jpg", 0, "a.jpg", std::nullopt, -1, 0, false, false)),
              std::nullopt);
}

} // namespace
