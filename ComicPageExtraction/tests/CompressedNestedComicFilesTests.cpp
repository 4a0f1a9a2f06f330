/*
 * Writes small archives into a temporary folder and opens them as containers of nested comics
 * through one local helper. The tests check that the container's format follows its content, that
 * its listing holds comic entries alone, and which error a file without such entries gives. Files
 * have to be complete on disk before the helper is called, as it gets nothing but a path.
 */
#include "../../ArchiveEngines/tests/support/EngineTesting.h"
#include "../../ArchiveEngines/tests/support/TestArchives.h"

#include <ComicPageExtraction/ComicPageError.h>
#include <ComicPageExtraction/CompressedNestedComicFiles.h>

#include <ComicFileFormats/ComicExtensionError.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;
using namespace FilePacking::Testing;

namespace {

Platform::Async<std::shared_ptr<CompressedFileExtractor>> open(const QString& path)
{
    return CompressedNestedComicFiles::comicsCompressedContainerExtractor(filePath(path));
}

TEST(CompressedNestedComicFiles, OpensAContainerAndListsItsComicEntriesInOrder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("series.cbz");
    // Comic entries are recognised whatever the case of their extension. The page "cover.jpg" and
    // the extensionless "notes" drop out, so five entries leave three, still in archive order.
    writeZip(path, {{"Vol 1.CBZ", pageBytes(1)}, {"cover.jpg", pageBytes(2)}, {"Vol 2.CBR", pageBytes(3)},
                    {"notes", pageBytes(4)}, {"extra.epub", pageBytes(5)}});
    const auto container = wait(open(path));
    EXPECT_EQ(container->format(), CompressedFileFormat::zip);
    QStringList names;
    for (const auto& entry : container->nestedComicsFileInfo())
        names.append(entry->fileName());
    EXPECT_EQ(names, QStringList({"Vol 1.CBZ", "Vol 2.CBR", "extra.epub"}));
}

TEST(CompressedNestedComicFiles, ARarContainerNamedAsZipIsOpenedAsRar)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("series.cbz");
    writeRar4(path, {{"Vol 1.cbz", pageBytes(1)}});
    EXPECT_EQ(wait(open(path))->format(), CompressedFileFormat::rar);
}

TEST(CompressedNestedComicFiles, FilesWithoutComicEntriesFailWithTheFirstAttemptsError)
{
    QTemporaryDir folder;
    const QString pages = folder.filePath("pages.zip");
    writeZip(pages, {{"001.jpg", pageBytes(1)}});
    const QString pdf = folder.filePath("book.pdf");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 not really");
    file.close();

    // A readable zip holding just a page and a file that is no archive end in the same error,
    // which carries the path that was asked for.
    for (const QString& path : {pages, pdf}) {
        const auto errorThrown = errorOf(open(path));
        const auto* error = as<ComicPageError>(errorThrown);
        ASSERT_TRUE(error) << path.toStdString();
        EXPECT_EQ(error->errorCase(), ComicPageError::Case::invalidFileFormat);
        EXPECT_EQ(error->filePath(), path);
    }
    // Without an extension the error has another type, though the zip's content equals that of
    // pages.zip.
    const QString unnamed = folder.filePath("series");
    writeZip(unnamed, {{"001.jpg", pageBytes(1)}});
    EXPECT_TRUE(as<ComicFileFormats::ComicExtensionError>(errorOf(open(unnamed))));
}

} // namespace
