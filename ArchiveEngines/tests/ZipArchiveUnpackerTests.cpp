#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>
#include <Platform/Testing/TestPaths.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;
using Platform::Testing::corpusPath;

namespace {

TEST(ZipArchiveUnpacker, TurnsAwayFilesTheRarOr7zEngineAccepts)
{
    QTemporaryDir folder;
    const QString rar = folder.filePath("book.zip");
    writeRar4(rar, {{"p.jpg", pageBytes(1)}});
    const QString sevenZip = folder.filePath("other.zip");
    write7z(sevenZip, {{"p.jpg", pageBytes(1)}});
    const QString zip = folder.filePath("real.zip");
    writeZip(zip, {{"p.jpg", pageBytes(1)}});

    EXPECT_FALSE(wait(std::make_shared<ZipArchiveUnpacker>(filePath(rar))->isValidFormat()));
    EXPECT_FALSE(wait(std::make_shared<ZipArchiveUnpacker>(filePath(sevenZip))->isValidFormat()));
    EXPECT_TRUE(wait(std::make_shared<ZipArchiveUnpacker>(filePath(zip))->isValidFormat()));
}

TEST(ZipArchiveUnpacker, ListsWithoutTimestamps)
{
    auto engine = std::make_shared<ZipArchiveUnpacker>(filePath(corpusPath("archives/read_format_zip_zip64a.zip")));
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].timestamp().has_value());
}

TEST(ZipArchiveUnpacker, LeavesAnEntryWithAWrongChecksumOutAndGoesOn)
{
    // The third entry, file2, has a wrong CRC on purpose.
    auto engine = std::make_shared<ZipArchiveUnpacker>(filePath(corpusPath("archives/read_format_zip.zip")));
    QTemporaryDir out;
    const auto summary = wait(engine->unpack(folderPath(out.path())));
    QList<std::uint64_t> indices;
    for (const auto& entry : summary.unpackedFiles)
        indices.append(entry->index());
    EXPECT_EQ(indices, QList<std::uint64_t>({0, 1}));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("file2")));

    const auto entries = wait(engine->contentInfo());
    const auto error = errorOf(engine->unpack(entryNamed(entries, "file2")));
    const auto* unpack = as<UnpackError>(error);
    ASSERT_TRUE(unpack);
    EXPECT_TRUE(unpack->underlying<ArchiveLibraryError>());
}

TEST(ZipArchiveUnpacker, AMissingNameFailsWithTheIndexAskedForAndLeavesNoScratchFolder)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath("book.zip");
    writeZip(zip, {{"p.jpg", pageBytes(1)}});
    auto engine = std::make_shared<ZipArchiveUnpacker>(filePath(zip));
    const PrivateTemporaryFolder scratch;

    const ZipFileInfo missing("q.jpg", "q.jpg", std::nullopt, 0, 0, false, 5);
    const auto unpackThrown = errorOf(engine->unpack(missing));
    const auto* unpack = as<UnpackError>(unpackThrown);
    ASSERT_TRUE(unpack);
    ASSERT_TRUE(unpack->underlying<ZipError>());
    EXPECT_EQ(*unpack->underlying<ZipError>(), ZipError::unableToOpenFile(5));
    EXPECT_EQ(wait(engine->unpack(wait(engine->contentInfo())[0])), pageBytes(1));
    EXPECT_TRUE(scratch.contents().isEmpty());
}

TEST(ZipArchiveUnpacker, ItsPackerDoesNotWrite)
{
    QTemporaryDir folder;
    ZipArchivePacker packer;
    const auto error = errorOf(packer.pack({}, filePath(folder.filePath("new.zip"))));
    const auto* zip = as<ZipError>(error);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->which(), ZipError::Case::UndefinedError);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("new.zip")));
}

} // namespace
