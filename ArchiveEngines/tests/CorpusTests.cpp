// Real archives from libarchive's test suite: every engine lists and extracts those of its
// format that its library supports, and fails cleanly, with its own error, on the others.
#include "support/EngineTesting.h"

#include <ArchiveEngines/ArchiveLibraryError.h>
#include <ArchiveEngines/LZMAUnpacker.h>
#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/RarUnpacker.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>
#include <Platform/Testing/TestPaths.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace FilePacking;
using namespace FilePacking::Testing;

namespace {

enum class Engine { minizip, zipArchive, rar, sevenZip };

// One archive with the engine to read it and the outcome expected. When valid is false the check
// stops after isValidFormat, so entries is not looked at and failing must be empty.
struct CorpusCase {
    const char* file;
    Engine engine;
    bool valid;
    int entries;
    // Compared with a sorted list, so the names must be given in sorted order.
    QStringList failing;   ///< entries whose extraction must fail (cleanly)
};

/// Lists the archive and extracts each entry into a folder and into memory; gives the names
/// of the entries that failed. The folders an entry needs are made first, as the page
/// extractor does.
template <class E>
QStringList failingEntries(const QString& path, bool valid, int expectedEntries)
{
    // Held by a shared pointer because ZipArchiveUnpacker calls shared_from_this in its jobs.
    auto engine = std::make_shared<E>(filePath(path));
    EXPECT_EQ(wait(engine->isValidFormat()), valid);
    if (!valid)
        return {};
    const auto entries = wait(engine->contentInfo());
    EXPECT_EQ(entries.size(), expectedEntries);
    QStringList failing;
    for (const auto& entry : entries) {
        // A new folder for each entry keeps files written by one from affecting the next.
        QTemporaryDir out;
        // For "a/b.txt" this makes "a"; a name without a folder gives ".", which is there already.
        QDir(out.path()).mkpath(QFileInfo(entry.archivePath()).path());
        const bool toFolder = !errorOf(engine->unpack(entry, folderPath(out.path())));
        // A directory has no bytes to read, so it passes the memory check without being unpacked.
        const bool toMemory = entry.isDirectory() || !errorOf(engine->unpack(entry));
        // One failed way is enough. A symbolic link that is made in the folder but cannot be read
        // into memory is therefore listed.
        if (!toFolder || !toMemory)
            failing.append(entry.archivePath());
    }
    return failing;
}

// Picks the unpacker class for the case. The 7z engine leaves the switch and uses the return after
// it, so the function ends in a return on each path.
QStringList failingEntries(const CorpusCase& c)
{
    const QString path = Platform::Testing::corpusPath(QString::fromLatin1(c.file));
    switch (c.engine) {
    case Engine::minizip: return failingEntries<MinizipUnpacker>(path, c.valid, c.entries);
    case Engine::zipArchive: return failingEntries<ZipArchiveUnpacker>(path, c.valid, c.entries);
    case Engine::rar: return failingEntries<RarUnpacker>(path, c.valid, c.entries);
    case Engine::sevenZip: break;
    }
    return failingEntries<LZMAUnpacker>(path, c.valid, c.entries);
}

const CorpusCase corpus[] = {
    {"comics/haruko.cbz", Engine::minizip, true, 12, {}},
    {"comics/haruko.cbr", Engine::rar, true, 12, {}},
    {"comics/haruko.cb7", Engine::sevenZip, true, 12, {}},

    {"archives/read_format_7zip_bcj_lzma2.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_bzip2.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_copy.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_deflate.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_delta_lzma2.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_empty_archive.7z", Engine::sevenZip, true, 0, {}},
    {"archives/read_format_7zip_empty_file.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_lzma1.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_lzma2.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_ppmd.7z", Engine::sevenZip, true, 1, {}},
    {"archives/read_format_7zip_encryption.7z", Engine::sevenZip, true, 1, {"bar.txt"}},

    {"archives/read_format_rar.rar", Engine::rar, true, 5, {}},
    {"archives/read_format_rar_unicode.rar", Engine::rar, true, 6, {}},
    {"archives/read_format_rar_compress_normal.rar", Engine::rar, true, 6, {}},
    {"archives/read_format_rar5_stored.rar", Engine::rar, true, 1, {}},
    {"archives/read_format_rar5_compressed.rar", Engine::rar, true, 1, {}},
    {"archives/read_format_rar5_solid.rar", Engine::rar, true, 7, {}},
    {"archives/read_format_rar5_multiple_files.rar", Engine::rar, true, 4, {}},
    {"archives/read_format_rar5_stored_manyfiles.rar", Engine::rar, true, 3, {}},
    {"archives/read_format_rar5_win32.rar", Engine::rar, true, 8, {}},
    {"archives/read_format_rar5_unicode.rar", Engine::rar, true, 3, {}},
    {"archives/read_format_rar_multi_lzss_blocks.rar", Engine::rar, true, 1, {"multi_lzss_blocks_test.txt"}},
    {"archives/read_format_rar4_encrypted.rar", Engine::rar, true, 4, {"b.txt", "d.txt"}},
    {"archives/read_format_rar5_encrypted.rar", Engine::rar, true, 4, {"b.txt", "d.txt"}},
    {"archives/read_format_rar_encryption_header.rar", Engine::rar, false, 0, {}},

    {"archives/compat_zip_1.zip", Engine::minizip, true, 2, {}},
    {"archives/read_format_zip.zip", Engine::minizip, true, 3, {"file2"}},
    {"archives/read_format_zip_comment_stored_1.zip", Engine::minizip, true, 2, {}},
    {"archives/read_format_zip_filename_utf8_jp.zip", Engine::minizip, true, 3, {}},
    {"archives/read_format_zip_length_at_end.zip", Engine::minizip, true, 1, {}},
    {"archives/read_format_zip_msdos.zip", Engine::minizip, true, 6, {}},
    {"archives/read_format_zip_nested.zip", Engine::minizip, true, 2, {}},
    {"archives/read_format_zip_zip64a.zip", Engine::minizip, true, 1, {}},
    {"archives/read_format_zip_zip64b.zip", Engine::minizip, true, 1, {}},
    {"archives/read_format_zip_7z_lzma.zip", Engine::minizip, false, 0, {}},
    {"archives/read_format_zip_winzip_aes128.zip", Engine::minizip, false, 0, {}},
    {"archives/read_format_zip_traditional_encryption_data.zip", Engine::minizip, true, 2, {"bar.txt", "foo.txt"}},

    {"archives/compat_zip_1.zip", Engine::zipArchive, true, 2, {}},
    {"archives/read_format_zip.zip", Engine::zipArchive, true, 3, {"file2"}},
    // Its one file entry is a symbolic link to a file under samples/: made as a link in a
    // folder, but it has no bytes of its own to read into memory.
    {"archives/read_format_zip_7z_lzma.zip", Engine::zipArchive, true, 9,
     {"_installdir/abc_tools/2000.9-beta11/bin/abc_measurement_analysis_sample"}},
    {"archives/read_format_zip_filename_utf8_jp.zip", Engine::zipArchive, true, 3, {}},
    {"archives/read_format_zip_length_at_end.zip", Engine::zipArchive, true, 1, {}},
    {"archives/read_format_zip_zip64a.zip", Engine::zipArchive, true, 1, {}},
    {"archives/read_format_zip_zip64b.zip", Engine::zipArchive, true, 1, {}},
    {"archives/read_format_zip_winzip_aes128.zip", Engine::zipArchive, true, 1, {"README"}},
    {"archives/read_format_zip_traditional_encryption_data.zip", Engine::zipArchive, true, 2, {"bar.txt", "foo.txt"}},
};

TEST(Corpus, EveryEngineReadsWhatItsLibrarySupportsAndFailsCleanlyOnTheRest)
{
    for (const CorpusCase& c : corpus) {
        // Names the archive when a check inside the helpers fails, since those lines are shared by
        // the whole table.
        SCOPED_TRACE(c.file);
        QStringList failing = failingEntries(c);
        // The names come back in archive order; sorting makes the comparison independent of it.
        failing.sort();
        // Exact equality works both ways: an entry that begins to extract although it is listed as
        // failing breaks the test too.
        EXPECT_EQ(failing, c.failing);
    }
}

// The three engines report a missing password in different shapes: RarError, a bare
// ArchiveLibraryError, and an ArchiveLibraryError inside an UnpackError. Callers that tell
// encryption from damage depend on these.
TEST(Corpus, EncryptedEntriesFailWithTheEnginesErrorWithoutAPassword)
{
    using Platform::Testing::corpusPath;
    auto rar = std::make_shared<RarUnpacker>(filePath(corpusPath("archives/read_format_rar4_encrypted.rar")));
    const auto rarEntries = wait(rar->contentInfo());
    // Confirms that the listing marks this entry as encrypted before its error is judged.
    EXPECT_TRUE(rarEntries[1].isEncryptedWithPassword());
    EXPECT_EQ(as<RarError>(errorOf(rar->unpack(rarEntries[1])))->kind(), RarError::Kind::missingPassword);

    auto sevenZip = std::make_shared<LZMAUnpacker>(filePath(corpusPath("archives/read_format_7zip_encryption.7z")));
    EXPECT_EQ(as<ArchiveLibraryError>(errorOf(sevenZip->unpack(wait(sevenZip->contentInfo())[0])))->kind(),
              ArchiveLibraryError::Kind::encrypted);

    auto zip = std::make_shared<ZipArchiveUnpacker>(filePath(corpusPath("archives/read_format_zip_winzip_aes128.zip")));
    // Kept in a variable because the pointer taken from it is used in several statements below;
    // the checks above use theirs within one expression.
    const auto unpackThrown = errorOf(zip->unpack(wait(zip->contentInfo())[0]));
    const auto* unpack = as<UnpackError>(unpackThrown);
    // Stops the test if the error has another type, as the next line dereferences the result.
    ASSERT_TRUE(unpack && unpack->underlying<ArchiveLibraryError>());
    // The encrypted kind is neither notFound nor unsafeEntry, so extractEntry wraps the original
    // error without replacing it by a ZipError.
    EXPECT_EQ(unpack->underlying<ArchiveLibraryError>()->kind(), ArchiveLibraryError::Kind::encrypted);
}

} // namespace
