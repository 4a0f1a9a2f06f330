/*
 * Exercises the ZIP engine through its public calls and then the cursor that extracts its entries.
 * Archives are mostly written into a temporary folder by the test itself, with page bytes that can
 * be computed again for comparison; two tests read corpus files instead. Engine operations are
 * asynchronous, so `wait` blocks for a result and `errorOf` turns a throw into a value that `as`
 * can inspect. The cursor tests call `extract` directly and use its running `openCount` to tell
 * whether it went on reading or opened the archive again.
 */
#include "ZipArchive/ZipArchiveReader.h"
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

// All three files end in ".zip", so only their content can decide the answer. The real ZIP is the
// control: an engine that refused everything would fail on it.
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

TEST(ZipArchiveUnpacker, AnswersAFileThatBeginsAsAZipAsTheZipReaderDoes)
{
    // Such a file is never a RAR or 7z archive: the answer is the ZIP reader's own.
    QTemporaryDir folder;
    const QString zip = folder.filePath("real.zip");
    writeZip(zip, {{"p.jpg", pageBytes(1)}});
    // With no entries the file starts with its end record rather than a local header, so this
    // covers the other way a sound ZIP can begin.
    const QString empty = folder.filePath("empty.zip");
    writeZip(empty, QList<TestEntry>{});
    QStringList paths {zip, empty};
    const QByteArray starts[] = {
        QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'), // a local header, then nothing of a ZIP
        QByteArray("PK\x05\x06", 4) + QByteArray(30, '\xff'), // an end record, then garbage
        QByteArray("PK\x03", 3),
    };
    for (const QByteArray& bytes : starts) {
        // The size is read before the append, so each name carries its own index in `paths`: the
        // first broken file is start-2.zip at `paths[2]`.
        paths.append(folder.filePath(QStringLiteral("start-%1.zip").arg(paths.size())));
        // The file closes at the end of each pass, which flushes the bytes before a reader opens
        // the path.
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Only `ArchiveLibraryError` counts as a refusal; another exception leaves the lambda and
    // fails the test.
    auto readerOpens = [](const QString& path) {
        try {
            detail::ZipArchiveReader::open(path);
            return true;
        } catch (const ArchiveLibraryError&) {
            return false;
        }
    };
    for (const QString& path : paths)
        EXPECT_EQ(wait(std::make_shared<ZipArchiveUnpacker>(filePath(path))->isValidFormat()), readerOpens(path)) << path.toStdString();
    // Agreement alone would also hold if both sides gave one answer to everything, so one
    // acceptance and one refusal are pinned here.
    EXPECT_TRUE(readerOpens(zip));
    EXPECT_FALSE(readerOpens(paths[2]));
}

TEST(ZipArchiveUnpacker, ListsWithoutTimestamps)
{
    auto engine = std::make_shared<ZipArchiveUnpacker>(filePath(corpusPath("archives/read_format_zip_zip64a.zip")));
    const auto entries = wait(engine->contentInfo());
    // A fatal check, because `entries[0]` below must not be read from an empty list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].timestamp().has_value());
}

TEST(ZipArchiveUnpacker, LeavesAnEntryWithAWrongChecksumOutAndGoesOn)
{
    // The third entry, file2, has a wrong CRC on purpose.
    auto engine = std::make_shared<ZipArchiveUnpacker>(filePath(corpusPath("archives/read_format_zip.zip")));
    QTemporaryDir out;
    // The bad entry must not make the whole operation throw: `wait` returns a summary that lacks
    // it.
    const auto summary = wait(engine->unpack(folderPath(out.path())));
    QList<std::uint64_t> indices;
    for (const auto& entry : summary.unpackedFiles)
        indices.append(entry->index());
    EXPECT_EQ(indices, QList<std::uint64_t>({0, 1}));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("file2")));

    const auto entries = wait(engine->contentInfo());
    // Asked for by itself, the same entry does fail, with the library's error wrapped in an
    // `UnpackError`.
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
    // Declared after `folder` on purpose: `folder` is created under the previous TMPDIR, so the
    // archive in it does not show up in `scratch.contents()`.
    const PrivateTemporaryFolder scratch;

    // Index 5 lies beyond the single entry, at index 0, so the 5 expected in the error can only
    // come from this request.
    const ZipFileInfo missing("q.jpg", "q.jpg", std::nullopt, 0, 0, false, 5);
    const auto unpackThrown = errorOf(engine->unpack(missing));
    const auto* unpack = as<UnpackError>(unpackThrown);
    ASSERT_TRUE(unpack);
    ASSERT_TRUE(unpack->underlying<ZipError>());
    EXPECT_EQ(*unpack->underlying<ZipError>(), ZipError::unableToOpenFile(5));
    // The same engine must still work after the failure. The scratch check that follows therefore
    // covers a failed and a successful unpack.
    EXPECT_EQ(wait(engine->unpack(wait(engine->contentInfo())[0])), pageBytes(1));
    EXPECT_TRUE(scratch.contents().isEmpty());
}

TEST(ZipArchiveUnpacker, ItsPackerDoesNotWrite)
{
    QTemporaryDir folder;
    ZipArchivePacker packer;
    // Had `pack` succeeded, `errorOf` would return null, `as` would pass the null on, and the
    // assertion would stop the test.
    const auto error = errorOf(packer.pack({}, filePath(folder.filePath("new.zip"))));
    const auto* zip = as<ZipError>(error);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->which(), ZipError::Case::UndefinedError);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("new.zip")));
}

} // namespace

namespace {

// An unreadable file gives a marker instead of empty bytes, so a missing file cannot pass for an
// empty one.
QByteArray readBack(const QString& folder, const QString& relative)
{
    QFile file(folder + QLatin1Char('/') + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ZipEntryCursor, GoesOnForwardFromTheLastEntryAndOpensAnewForAnEarlierOne)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath("book.zip");
    QList<TestEntry> entries;
    for (int i = 0; i < 5; ++i)
        entries.append({QStringLiteral("e%1").arg(i), pageBytes(i)});
    writeZip(zip, entries);

    struct Read {
        int index;
        // The total number of openings so far, not those of this read: the six reads below need
        // three.
        int opensAfter;
    };
    // 0 opens; 2 and 3 go on; 1 is behind; 1 again is the entry just written; 4 goes on.
    const Read reads[] = {{0, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 3}, {4, 3}};
    detail::ZipEntryCursor cursor(zip);
    for (const Read& read : reads) {
        // A new folder for each read, since entry 1 is extracted twice and the first copy could
        // otherwise satisfy the second check.
        QTemporaryDir out;
        const QString name = QStringLiteral("e%1").arg(read.index);
        EXPECT_EQ(cursor.extract(name, std::uint64_t(read.index), out.path()), name);
        EXPECT_EQ(readBack(out.path(), name), pageBytes(read.index)) << read.index;
        EXPECT_EQ(cursor.openCount(), read.opensAfter) << read.index;
    }
}

TEST(ZipEntryCursor, ReadsTheNewFileOnceTheArchiveIsReplaced)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath("book.zip");
    writeZip(zip, {{"a", pageBytes(1)}, {"b", pageBytes(2)}, {"c", pageBytes(3)}});
    detail::ZipEntryCursor cursor(zip);
    QTemporaryDir first;
    cursor.extract("a", 0, first.path());

    // Written beside and renamed over, as a file is saved: another file at the same path.
    const QString replacement = folder.filePath("new.zip");
    // "b" and "c" get other seeds than before, so bytes from the replaced file would be noticed.
    writeZip(replacement, {{"a", pageBytes(1)}, {"b", pageBytes(20)}, {"c", pageBytes(30)}});
    // Renaming changes what the path refers to, while a handle opened earlier still reads the old
    // file. Entry 2 lies ahead of entry 0, so without the replacement the cursor would go on and
    // `openCount` would stay at 1.
    ASSERT_EQ(::rename(replacement.toUtf8().constData(), zip.toUtf8().constData()), 0);
    QTemporaryDir second;
    cursor.extract("c", 2, second.path());
    EXPECT_EQ(readBack(second.path(), "c"), pageBytes(30));
    EXPECT_EQ(cursor.openCount(), 2);
}

TEST(ZipEntryCursor, TakesTheFirstEntryOfTheNameWhenThePositionHoldsAnother)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath("book.zip");
    writeZip(zip, {{"a", pageBytes(1)}, {"b", pageBytes(2)}});
    detail::ZipEntryCursor cursor(zip);
    QTemporaryDir out;
    // Position 1 holds "b", so the name must win over the index.
    EXPECT_EQ(cursor.extract("a", 1, out.path()), "a");
    EXPECT_EQ(readBack(out.path(), "a"), pageBytes(1));
    // Past the end, the name is looked for too; a name that is not there is `notFound`.
    EXPECT_EQ(cursor.extract("b", 9, out.path()), "b");
    try {
        // Position 0 exists and only the name is missing, so this also shows that the cursor does
        // not fall back to whatever the position holds.
        cursor.extract("z", 0, out.path());
        ADD_FAILURE() << "no entry z";
    } catch (const ArchiveLibraryError& error) {
        EXPECT_EQ(error.kind(), ArchiveLibraryError::Kind::notFound);
    }
}
