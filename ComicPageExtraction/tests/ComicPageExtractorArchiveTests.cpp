/*
 * Runs the page extractor on real archives, from opening the container to decoding the cover. One
 * helper drives the whole path and returns the page names in order, with the cover's size through
 * a pointer. The tests feed it corpus comics in three container formats and a ZIP written on the
 * spot with awkward names.
 */
#include <ComicPageExtraction/ComicPageExtractor.h>
#include <ComicPageExtraction/CompressedFileExtractor.h>
#include <ComicPageExtraction/CompressedFileFormat.h>
#include <ComicPageExtraction/UIImageDecoding.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Testing/ImageFixtures.h>
#include <Platform/Testing/TestPaths.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPageExtraction;
using CoreFileSystem::Path;

namespace {

// Opens the archive, lists its pages, extracts and decodes the cover; returns the page names.
QStringList pagesOfArchive(CompressedFileFormat format, const QString& archive, const QString& extractionFolder,
                           QSize* coverSize) {
    // The arguments are passed as parameters, which the coroutine copies into its own frame, and
    // not as captures, which would stay in the lambda object. The size pointer stays valid because
    // the caller blocks until the coroutine ends.
    return Platform::blockingWait([](CompressedFileFormat format, QString archive, QString extractionFolder,
                                     QSize* coverSize) -> Platform::Async<QStringList> {
        co_await Platform::MainActor::shared().enter();
        auto fileExtractor = co_await extractor(format, Path::fromFilePath(archive));
        ComicPageExtractor pages(fileExtractor, Path::fromFolderPath(extractionFolder));
        co_await pages.prepareMetadata();
        QStringList names;
        for (const Page& page : pages.pages()) {
            names << page.fileInfo->archivePath();
        }
        // Without a page the caller's size is left as it was.
        if (const auto cover = pages.pageAtIndex(0)) {
            const Path file = co_await pages.extractPage(*cover);
            const Platform::Image image = co_await decodedImage(file, false);
            *coverSize = image.pixelSize();
        }
        co_return names;
    }(format, archive, extractionFolder, coverSize));
}

} // namespace

TEST(ComicPageExtractorArchives, TheCorpusComicsListTwelvePagesWithTheCoverFirst) {
    const QList<std::pair<QString, CompressedFileFormat>> comics{
        {"comics/haruko.cbz", CompressedFileFormat::zip},
        {"comics/haruko.cb7", CompressedFileFormat::lzma},
        {"comics/haruko.cbr", CompressedFileFormat::rar},
    };
    for (const auto& [comic, format] : comics) {
        SCOPED_TRACE(comic.toStdString());
        QTemporaryDir folder;
        QSize coverSize;
        const QStringList pages =
            pagesOfArchive(format, Platform::Testing::corpusPath(comic), folder.path(), &coverSize);
        // Stops the test here on a wrong count, since first() and last() need a list that is not
        // empty.
        ASSERT_EQ(pages.size(), 12);
        EXPECT_EQ(pages.first(), "01.jpg");
        EXPECT_EQ(pages.last(), "12.jpg");
        // coverSize starts out invalid, so this also shows that a cover was found and decoded.
        EXPECT_TRUE(coverSize.isValid() && !coverSize.isEmpty());
    }
}

TEST(ComicPageExtractorArchives, AZipWithTheNamesOfRealComicsListsOnlyItsPagesInOrder) {
    QTemporaryDir folder;
    const QDir source(folder.filePath("source"));
    const QByteArray jpeg = Platform::Testing::encodeWithQt(Platform::Testing::testPattern(QSize(30, 40)), "jpeg");
    // Covers numbers that sort wrongly as text (10 before 2), an upper-case extension, a hidden
    // file, a macOS resource entry, a text file and a "#" in a name. "Cover #1.png" receives JPEG
    // bytes like the other images, so decoding it cannot rely on the extension.
    const QStringList names{"Vol 1/Page 10.jpg", "Vol 1/Page 2.jpg", "Vol 1/Page 1.JPG", "Vol 1/.hidden.jpg",
                            "__MACOSX/Vol 1/._Page 1.JPG", "Vol 1/credits.txt", "Cover #1.png"};
    for (const QString& name : names) {
        // QFile does not create missing folders.
        QDir().mkpath(QFileInfo(source.filePath(name)).path());
        QFile file(source.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.endsWith("txt") ? QByteArray("credits") : jpeg);
    }
    QProcess zip;
    // Run inside the source folder, so that entry names are relative to it, such as "Vol 1/Page
    // 2.jpg".
    zip.setWorkingDirectory(source.path());
    zip.start("zip", {"-q", "-r", folder.filePath("comic.cbz"), "."});
    // Waits without a time limit; a tool that cannot be started also ends up here and skips the
    // test.
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
        GTEST_SKIP() << "the zip tool is not available to write the archive";
    }
    QSize coverSize;
    const QStringList pages =
        pagesOfArchive(CompressedFileFormat::zip, folder.filePath("comic.cbz"), folder.filePath("pages"), &coverSize);
    EXPECT_EQ(pages, QStringList({"Cover #1.png", "Vol 1/Page 1.JPG", "Vol 1/Page 2.jpg", "Vol 1/Page 10.jpg"}));
    EXPECT_EQ(coverSize, QSize(30, 40));
}
