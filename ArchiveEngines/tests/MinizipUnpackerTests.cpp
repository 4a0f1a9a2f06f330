/*
 * Exercises MinizipUnpacker on small zip files: which ZipError stands for which failure, where
 * stored names land and what is left on disk afterwards. The engine's errors arrive wrapped in an
 * UnpackError, and zipErrorOf() takes the ZipError out for comparison. The fixture writes book.cbz
 * and returns an engine over it. An entry from contentInfo() handed to unpack() selects that one,
 * with a folder to write it to or without one to read it into memory; a folder alone extracts
 * everything.
 */
#include "support/EngineTesting.h"
#include "support/TestArchives.h"

#include <ArchiveEngines/MinizipUnpacker.h>
#include <Platform/Testing/TestPaths.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;

namespace {

/// The `ZipError` under the `UnpackError` an operation threw.
template <class T>
std::optional<ZipError> zipErrorOf(Platform::Async<T> operation)
{
    const auto error = errorOf(std::move(operation));
    const auto* unpack = as<UnpackError>(error);
    // An error of another type, or an UnpackError around something else, gives nullopt, so a
    // comparison with an expected ZipError then simply fails.
    if (!unpack || !unpack->template underlying<ZipError>())
        return std::nullopt;
    // Returned by value, since `error`, which keeps the exception alive, goes away with this call.
    return *unpack->template underlying<ZipError>();
}

class MinizipUnpackerTest : public ::testing::Test {
protected:
    std::shared_ptr<MinizipUnpacker> engineFor(const QList<TestEntry>& entries, bool deflate = true)
    {
        writeZip(archive(), entries, deflate);
        return std::make_shared<MinizipUnpacker>(filePath(archive()));
    }
    QString archive() const { return m_folder.filePath(QStringLiteral("book.cbz")); }
    QString out()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("out"));
        return m_folder.filePath(QStringLiteral("out"));
    }

    QTemporaryDir m_folder;
};

TEST_F(MinizipUnpackerTest, ReportsArchivesItCannotOpenWithTheirZipError)
{
    const QString empty = m_folder.filePath(QStringLiteral("empty.zip"));
    // A zip without entries is expected to be refused like plain text, because minizip's reader
    // declines it.
    writeZip(empty, {});
    const QString text = m_folder.filePath(QStringLiteral("text.zip"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain words");
    file.close();

    const struct {
        QString path;
        ZipError::Case expected;
    } cases[] = {
        {m_folder.filePath(QStringLiteral("missing.zip")), ZipError::Case::UnableToReadZipFileAttributes},
        {text, ZipError::Case::UnableToOpenZipFile},
        {empty, ZipError::Case::UnableToOpenZipFile},
    };
    for (const auto& c : cases) {
        auto engine = std::make_shared<MinizipUnpacker>(filePath(c.path));
        // isValidFormat() answers false where listing and extraction throw. Those two must agree
        // on the case, which tells a missing file from one that exists but does not open as a zip.
        EXPECT_FALSE(wait(engine->isValidFormat())) << c.path.toStdString();
        EXPECT_EQ(zipErrorOf(engine->contentInfo())->which(), c.expected) << c.path.toStdString();
        EXPECT_EQ(zipErrorOf(engine->unpack(folderPath(out())))->which(), c.expected) << c.path.toStdString();
    }
}

TEST_F(MinizipUnpackerTest, AnIndexPastTheEndCarriesTheNumberOfEntries)
{
    auto engine = engineFor({{"a.jpg", pageBytes(1)}, {"b.jpg", pageBytes(2)}, {"c.jpg", pageBytes(3)}});
    // Made by hand, since listing three entries cannot yield index 7. The error is expected to
    // hold 3, the number of entries, and not the index asked for.
    const ZipFileInfo beyond("z.jpg", "z.jpg", std::nullopt, 0, 0, false, 7);
    EXPECT_EQ(zipErrorOf(engine->unpack(beyond, folderPath(out()))), ZipError::unableToOpenFile(3));
}

TEST_F(MinizipUnpackerTest, PlacesEntriesByTheirStoredNames)
{
    // Each name tests a rule of its own: a trailing slash makes a folder, a missing parent folder
    // is created, a backslash inside a name is an ordinary character, and "a/../x.jpg" folds to
    // "x.jpg".
    auto engine = engineFor({
        {"Covers/", {}},
        {"Chapter 1/001.jpg", pageBytes(1)},
        {"a\\b.jpg", pageBytes(2)},
        {"a/../x.jpg", pageBytes(3)},
        {"empty.jpg", {}},
    });
    const QString folder = out();
    // Old bytes are put in place first, so an empty file afterwards proves that the entry replaced
    // them even though it has no data to write.
    QFile existing(folder + "/empty.jpg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old bytes");
    existing.close();

    const auto summary = wait(engine->unpack(folderPath(folder)));
    // The folder counts as well, and the files come in archive order, so position 0 is "Covers/".
    ASSERT_EQ(summary.unpackedFiles.size(), 5);
    const auto covers = std::dynamic_pointer_cast<const ZipFileInfo>(summary.unpackedFiles[0]);
    EXPECT_TRUE(covers->isDirectory());
    EXPECT_TRUE(QFileInfo(folder + "/Covers").isDir());
    EXPECT_EQ(contentsOf(folder + "/Chapter 1/001.jpg"), pageBytes(1));
    EXPECT_EQ(contentsOf(folder + "/a\\b.jpg"), pageBytes(2));
    EXPECT_EQ(contentsOf(folder + "/x.jpg"), pageBytes(3));
    EXPECT_TRUE(QFileInfo::exists(folder + "/empty.jpg"));
    EXPECT_EQ(contentsOf(folder + "/empty.jpg"), QByteArray());
}

TEST_F(MinizipUnpackerTest, ANameEndingInABackslashIsAFolder)
{
    // At the end of a name a backslash marks a folder, whereas inside "a\\b.jpg" it belongs to the
    // file name.
    auto engine = engineFor({{"Extras\\", {}}, {"p.jpg", pageBytes(1)}});
    const auto entries = wait(engine->contentInfo());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].isDirectory());
    EXPECT_FALSE(entries[1].isDirectory());
    EXPECT_TRUE(entries[1].timestamp().has_value());
}

TEST_F(MinizipUnpackerTest, ADamagedEntryIsAnErrorAndLeavesNoFile)
{
    const QByteArray page = pageBytes(4, 8000);
    // Stored without deflate, so bytes taken from the page can be found in the archive.
    auto engine = engineFor({{"001.jpg", page}}, false);
    // Bytes 4000 to 4015 lie in the middle of the 8000, which leaves the headers intact: listing
    // still works and the damage shows only when the data is read.
    damageFirst(archive(), page.mid(4000, 16));
    const auto entries = wait(engine->contentInfo());
    const QString folder = out();

    EXPECT_EQ(zipErrorOf(engine->unpack(entries[0], folderPath(folder))), ZipError::unableToExtractData(0));
    EXPECT_EQ(zipErrorOf(engine->unpack(folderPath(folder))), ZipError::unableToExtractData(0));
    // Neither the single nor the whole extraction may leave behind the part it had written.
    EXPECT_TRUE(treeOf(folder).isEmpty());
}

TEST_F(MinizipUnpackerTest, ANameLeadingOutIsRefusedWithItsPath)
{
    auto engine = engineFor({{"../x.jpg", pageBytes(1)}});
    // Listing accepts the name; the refusal comes only when the entry needs a place on disk.
    const auto entries = wait(engine->contentInfo());
    const QString folder = out();
    const auto error = zipErrorOf(engine->unpack(entries[0], folderPath(folder)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->which(), ZipError::Case::UnableToWriteFile);
    EXPECT_EQ(error->index(), 0u);
}

TEST_F(MinizipUnpackerTest, RepeatedExtractionsGiveTheSameIndices)
{
    auto engine = engineFor({{"a.jpg", pageBytes(1)}, {"b.jpg", pageBytes(2)}, {"c.jpg", pageBytes(3)}});
    const auto entries = wait(engine->contentInfo());
    // If the engine kept its place in the archive after b.jpg, the rounds below would begin at the
    // wrong entry. The second round checks the same after a complete run.
    wait(engine->unpack(entries[1], folderPath(out())));
    for (int round = 0; round < 2; ++round) {
        const auto summary = wait(engine->unpack(folderPath(out())));
        ASSERT_EQ(summary.unpackedFiles.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(summary.unpackedFiles[i]->index(), std::uint64_t(i));
    }
}

TEST_F(MinizipUnpackerTest, LeavesArchivesItCannotInflateOrDecryptToOthers)
{
    using Platform::Testing::corpusPath;
    // Entries in LZMA are for the other engine; encrypted ones never ask for a password.
    EXPECT_FALSE(wait(std::make_shared<MinizipUnpacker>(filePath(corpusPath("archives/read_format_zip_7z_lzma.zip")))
                          ->isValidFormat()));
    auto encrypted = std::make_shared<MinizipUnpacker>(
        filePath(corpusPath("archives/read_format_zip_traditional_encryption_data.zip")));
    const auto entries = wait(encrypted->contentInfo());
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(entries.isEmpty());
    for (const ZipFileInfo& entry : entries) {
        // Folder entries are left out, since reading one as data fails anyway, as the next test
        // shows, and would say nothing about encryption.
        if (!entry.isDirectory()) {
            EXPECT_EQ(zipErrorOf(encrypted->unpack(entry))->which(), ZipError::Case::UnableToOpenFile);
        }
    }
}

TEST_F(MinizipUnpackerTest, AFolderEntryReadAsDataFailsAndLeavesNoScratchFolder)
{
    auto engine = engineFor({{"Covers/", {}}, {"p.jpg", pageBytes(1)}});
    const auto entries = wait(engine->contentInfo());
    // Set up before the read, so that contents() shows what the read leaves behind.
    const PrivateTemporaryFolder scratch;
    EXPECT_TRUE(errorOf(engine->unpack(entries[0])));
    EXPECT_TRUE(scratch.contents().isEmpty());
}

} // namespace
