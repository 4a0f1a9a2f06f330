/*
 * Tests the ZIP, 7z and RAR extractors on small archives written for each test and on a few corpus
 * files. The same three entries go into each format, so the extractors can be held to the same
 * listing and the same page bytes. Other tests provoke failures, by mixing entries between
 * engines, misnaming a file, deleting an opened archive or blocking the destination, and check
 * which error type and case arrive. The last ones pin the mapping from comic extensions to
 * families and the domains, codes and descriptions of the errors.
 */
#include "../../ArchiveEngines/tests/support/EngineTesting.h"
#include "../../ArchiveEngines/tests/support/TestArchives.h"

#include <ComicPageExtraction/CompressedFileError.h>
#include <ComicPageExtraction/LZMAFileExtractor.h>
#include <ComicPageExtraction/RARFileExtractor.h>
#include <ComicPageExtraction/ZIPFileExtractor.h>

#include <ArchiveEngines/MinizipUnpacker.h>
#include <ArchiveEngines/RarError.h>
#include <ArchiveEngines/ZipArchiveUnpacker.h>
#include <Platform/Testing/TestPaths.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;
using namespace FilePacking::Testing;
using ComicFileFormats::ComicExtension;
using CoreFileSystem::Path;
using Platform::Testing::corpusPath;

namespace {

// A folder, a page inside it and a page at the root. Tests that take contentInfo()[1] rely on this
// order to get "Covers/001.jpg".
const QList<TestEntry> book = {
    {"Covers/", {}},
    {"Covers/001.jpg", pageBytes(1)},
    {"002.jpg", pageBytes(2)},
};

class CompressedFileExtractorTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return m_folder.filePath(name); }
    // Creates the destination with its "Covers" folder and returns its path. Calling it again is
    // harmless, since mkpath accepts folders that exist.
    QString out()
    {
        QDir(m_folder.path()).mkpath("out/Covers");
        return m_folder.filePath("out");
    }
    QTemporaryDir m_folder;
};

TEST_F(CompressedFileExtractorTest, EachFamilyOpensListsAndExtractsItsArchives)
{
    writeZip(file("book.cbz"), book);
    write7z(file("book.cb7"), book);
    writeRar4(file("book.cbr"), book);
    const struct {
        CompressedFileFormat format;
        QString path;
    } cases[] = {
        {CompressedFileFormat::zip, file("book.cbz")},
        {CompressedFileFormat::lzma, file("book.cb7")},
        {CompressedFileFormat::rar, file("book.cbr")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatName(c.format).toStdString());
        // Goes through the common extractor() function, so this also checks that the format leads
        // to the right family.
        const auto opened = wait(extractor(c.format, filePath(c.path)));
        EXPECT_EQ(opened->format(), c.format);
        EXPECT_EQ(opened->path().absolutePath(), c.path);
        // The folder counts as an entry: three entries, two of them pages.
        ASSERT_EQ(opened->numberOfContainedFiles(), 3);
        const auto page = entryNamed(opened->contentInfo(), "Covers/001.jpg");
        const Path written = wait(opened->extractFileWithFileInfo(page, folderPath(out())));
        EXPECT_EQ(contentsOf(written.absolutePath()), pageBytes(1));

        // A folder is never handed back as a page.
        EXPECT_TRUE(errorOf(opened->extractFileWithFileInfo(entryNamed(opened->contentInfo(), "Covers"),
                                                            folderPath(out()))));
        // The refused folder must not leave a file in its place either.
        EXPECT_FALSE(QFileInfo(out() + "/Covers").isFile());
    }
}

TEST_F(CompressedFileExtractorTest, AnEntryOfAnotherEngineIsAnInvalidTableOfContents)
{
    writeZip(file("book.cbz"), book);
    writeRar4(file("book.cbr"), book);
    const auto zip = wait(ZIPFileExtractor::make(filePath(file("book.cbz"))));
    const auto rar = wait(RARFileExtractor::make(filePath(file("book.cbr"))));

    // Entry 1 is "Covers/001.jpg" in both archives, so the name and position match and only the
    // engine that made the entry differs. The error is kept in a variable because the typed
    // pointer taken from it is used afterwards.
    const auto zipErrorThrown = errorOf(zip->extractFileWithFileInfo(rar->contentInfo()[1], folderPath(out())));

    const auto* zipError = as<ZIPFileExtractorError>(zipErrorThrown);
    ASSERT_TRUE(zipError);
    EXPECT_EQ(zipError->errorCase(), ZIPFileExtractorError::Case::invalidFileInfo);
    const auto rarErrorThrown = errorOf(rar->extractFileWithFileInfo(zip->contentInfo()[1], folderPath(out())));
    const auto* rarError = as<RARFileExtractorError>(rarErrorThrown);
    ASSERT_TRUE(rarError);
    EXPECT_EQ(rarError->errorCase(), RARFileExtractorError::Case::invalidFileInfo);
    // Nothing was written by either attempt: only the folder made by out() is there.
    EXPECT_EQ(treeOf(out()), QStringList({"Covers"}));
}

TEST_F(CompressedFileExtractorTest, TheZipFamilyChoosesItsEngineByTheProbe)
{
    // minizip reads plain deflate; entries in LZMA go to the other engine; a RAR file
    // named .cbz is refused by both.
    const auto plain = wait(ZIPFileExtractor::make(filePath(corpusPath("comics/haruko.cbz"))));
    // The cast gives null for another engine's type, so this checks which engine was chosen and
    // not merely that one was.
    EXPECT_TRUE(std::dynamic_pointer_cast<FilePacking::MinizipUnpacker>(plain->zipUnpacker()));
    const auto lzma = wait(ZIPFileExtractor::make(filePath(corpusPath("archives/read_format_zip_7z_lzma.zip"))));
    EXPECT_TRUE(std::dynamic_pointer_cast<FilePacking::ZipArchiveUnpacker>(lzma->zipUnpacker()));

    // RAR content under a ZIP name.
    writeRar4(file("book.cbz"), book);
    const auto errorThrown = errorOf(ZIPFileExtractor::make(filePath(file("book.cbz"))));
    const auto* error = as<ZIPFileExtractorError>(errorThrown);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), ZIPFileExtractorError::Case::invalidFile);
    // The same file opens as RAR with all its entries, so the refusal above came from its format
    // and not from a broken archive.
    EXPECT_EQ(wait(RARFileExtractor::make(filePath(file("book.cbz"))))->numberOfContainedFiles(), 3);
}

// An archive with no entries is a valid one: opening succeeds and the count is 0, with no error.
TEST_F(CompressedFileExtractorTest, AnEmptyRarArchiveOpensWithoutEntries)
{
    writeRar4(file("empty.cbr"), {});
    EXPECT_EQ(wait(RARFileExtractor::make(filePath(file("empty.cbr"))))->numberOfContainedFiles(), 0);
}

TEST_F(CompressedFileExtractorTest, WholeExtractionFailuresAreWrappedPerFamily)
{
    writeZip(file("book.cbz"), book);
    write7z(file("book.cb7"), book);
    writeRar4(file("book.cbr"), book);
    const auto zip = wait(ZIPFileExtractor::make(filePath(file("book.cbz"))));
    const auto lzma = wait(LZMAFileExtractor::make(filePath(file("book.cb7"))));
    const auto rar = wait(RARFileExtractor::make(filePath(file("book.cbr"))));
    // Deleted only after the extractors were made: opening has succeeded by now, so the failures
    // below belong to extract().
    QFile::remove(file("book.cbz"));
    QFile::remove(file("book.cb7"));
    QFile::remove(file("book.cbr"));

    const auto zipErrorThrown = errorOf(zip->extract(folderPath(out())));

    const auto* zipError = as<ZIPFileExtractorError>(zipErrorThrown);
    ASSERT_TRUE(zipError);
    EXPECT_EQ(zipError->errorCase(), ZIPFileExtractorError::Case::extractError);
    // The 7z engine keeps its archive open, so its failure here is the destination's (a
    // file, not a folder); its own error is not an UnpackError and is reported as unexpected.
    QFile blocker(file("blocker"));
    // Opening for writing creates the file, which then stands where the destination folder should
    // be.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto lzmaErrorThrown = errorOf(lzma->extract(folderPath(file("blocker"))));
    const auto* lzmaError = as<LZMAFileExtractorError>(lzmaErrorThrown);
    ASSERT_TRUE(lzmaError);
    EXPECT_EQ(lzmaError->errorCase(), LZMAFileExtractorError::Case::unexpected);
    // The RAR engine's error comes through unchanged.
    EXPECT_TRUE(as<FilePacking::RarError>(errorOf(rar->extract(folderPath(out())))));
}

TEST(CompressedFileFormat, FamiliesOfTheComicFormats)
{
    const struct {
        ComicExtension extension;
        std::optional<CompressedFileFormat> family;
    } cases[] = {
        {ComicExtension::CBR, CompressedFileFormat::rar}, {ComicExtension::RAR, CompressedFileFormat::rar},
        {ComicExtension::CBZ, CompressedFileFormat::zip}, {ComicExtension::ZIP, CompressedFileFormat::zip},
        {ComicExtension::sevenZ, CompressedFileFormat::lzma}, {ComicExtension::CB7, CompressedFileFormat::lzma},
        {ComicExtension::PDF, std::nullopt}, {ComicExtension::ePUB, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compressedFileFormat(c.extension), c.family) << c.extension.rawValue().toStdString();
    // Compared as an ordered list, so the order of allCompressedFileFormats() is pinned together
    // with the names.
    QStringList names;
    for (CompressedFileFormat format : allCompressedFileFormats())
        names.append(formatName(format));
    EXPECT_EQ(names, QStringList({"RAR", "ZIP", "LZMA"}));
}

TEST(ExtractorErrors, DomainsCodesAndDescriptionsArePinned)
{
    // One payload for the cases that need an underlying error; it must not change the domain, code
    // or description of the error that carries it.
    const FilePacking::UnpackError unpack;
    const struct {
        // A reference, so that errors of different classes fit in one table without being cut down
        // to their base. The temporaries below live as long as the array, because brace
        // initialisation of an aggregate extends their lifetime; a constructor taking the
        // reference would not do that.
        const Utilities::NSErrorTransformable& error;
        const char* domain;
        qint64 code;
        // Empty where the error offers no description of its own, which is different from an empty
        // text.
        std::optional<QString> description;
    } cases[] = {
        {LZMAFileExtractorError::invalidFileInfo(), "LZMAFileExtractorError.invalidFileInfo", 0, "Invalid table of contents"},
        {LZMAFileExtractorError::unableToExtractFileInfo(unpack), "LZMAFileExtractorError.unableToExtractFileInfo", 1,
         "Unable to extract table of contents"},
        {LZMAFileExtractorError::invalidFile(), "LZMAFileExtractorError.invalidLZMAFile", 3, "File is not a valid LZMA file"},
        {LZMAFileExtractorError::unexpected(), "LZMAFileExtractorError.unexpected", 4, "Unexpected error"},
        {ZIPFileExtractorError::extractError(unpack), "ZIPFileExtractorError.extractError", 2, std::nullopt},
        {ZIPFileExtractorError::invalidFile(), "ZIPFileExtractorError.invalidZIPFile", 3, "File is not a valid ZIP file"},
        {RARFileExtractorError(RARFileExtractorError::Case::invalidFileInfo), "RARFileExtractorError.invalidFileInfo", 0, std::nullopt},
        {RARFileExtractorError(RARFileExtractorError::Case::invalidRARFile), "RARFileExtractorError.invalidRARFile", 1, std::nullopt},
        {CompressedFileError::unsupportedFormat("book.xyz", "xyz"), "CompressedFileError.unsupportedFormat", 0,
         "xyz is not a supported format"},
        {CompressedFileError::zipError(ZIPFileExtractorError::invalidFile()), "CompressedFileError.zipError", 1, std::nullopt},
        {CompressedFileError::rarError(RARFileExtractorError(RARFileExtractorError::Case::invalidRARFile)),
         "CompressedFileError.rarError", 2, std::nullopt},
        {CompressedFileError::unableToOpenFile("book.cbz", {}), "CompressedFileError.unableToOpenFile", 6,
         "Unable to open file book.cbz"},
        {CompressedFileError::unexpected(), "CompressedFileError.unexpected", 5, "Unexpected error"},
    };
    // These checks look at each error's own domain and code, without its payload: zipError gives 1
    // here although it carries an invalidFile whose code is 3.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.formattedDomainName(), QString::fromLatin1(c.domain));
        EXPECT_EQ(c.error.transformableErrorCode(), c.code) << c.domain;
        EXPECT_EQ(c.error.transformableLocalizedDescription(), c.description) << c.domain;
    }
}

TEST(ExtractorErrors, PayloadsBecomeTheChain)
{
    // Four errors deep: CompressedFileError holds ZIPFileExtractorError, which holds UnpackError,
    // which holds ZipError. The expected domain names the first three, from the outside in.
    const auto nested = CompressedFileError::zipError(
        ZIPFileExtractorError::extractError(FilePacking::UnpackError(std::make_exception_ptr(
            FilePacking::ZipError::unableToOpenFile(4)))));
    const Platform::NSError error = nested.nsError();
    // UnpackError takes part only through the platform's own bridging, which carries no
    // cause: the chain ends there, with its code 1.
    EXPECT_EQ(error.domain(), QStringLiteral("CompressedFileError.zipError.ZIPFileExtractorError.extractError."
                                             "__SwiftNativeNSError.FilePacking.UnpackError"));
    // The code comes from the end of the chain, UnpackError, and not from extractError, whose own
    // code is 2.
    EXPECT_EQ(error.code(), 1);

    // This payload is two strings and no error, so it travels in userInfo under fixed keys and not
    // in the domain.
    const auto unsupported = CompressedFileError::unsupportedFormat("book.xyz", "xyz");
    EXPECT_EQ(unsupported.nsError().userInfo().value("CompressedFileName"), QVariant("book.xyz"));
    EXPECT_EQ(unsupported.nsError().userInfo().value("CompressedFileExtension"), QVariant("xyz"));
}

} // namespace
