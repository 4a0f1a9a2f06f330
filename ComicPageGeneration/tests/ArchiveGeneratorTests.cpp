/*
 * Tests the generators for archives and single images, the factory that chooses between them, and
 * the folder test for extracted files. Each test builds its own comic or image in a temporary
 * folder, and waits for the asynchronous loads with blockingWait. The archive tests follow a page
 * from extraction to its cached file, including bad indexes and a page that cannot be decoded.
 */
#include "GeneratorTesting.h"
#include "TestArchives.h"

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/CompressedComicPageImageGenerator.h>
#include <ComicPageGeneration/ExtractionFolder.h>
#include <ComicPageGeneration/RawImagePageGenerator.h>

#include <ComicFileFormats/ComicExtensionError.h>
#include <Platform/LogCapture.h>
#include <Platform/SystemVersion.h>

#include <QDir>
#include <QTemporaryDir>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;

namespace {

// Gives each test a fresh archive in a temporary folder, which QTemporaryDir deletes afterwards,
// so no test sees another's files.
class ArchiveGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        m_comic = m_folder.filePath(QStringLiteral("comic.cbz"));
        // The entries are written out of page order and one is not a picture. Sorted by number,
        // index 0 is the red page, 1 the broken one and 2 the blue one.
        FilePacking::Testing::writeZip(m_comic, {{QStringLiteral("b/10.jpg"), jpegPage(Qt::blue)},
                                                 {QStringLiteral("b/2.jpg"), jpegPage(Qt::red)},
                                                 {QStringLiteral("b/3.jpg"), QByteArray("not a picture")}});
    }

    QTemporaryDir m_folder;
    QString m_comic;
};

} // namespace

TEST_F(ArchiveGenerator, ExtractsAPageOnceAndThenReadsItsFile) {
    const auto generator = generatorFor(m_comic);
    // The broken entry counts as a page: pages are counted without decoding them.
    ASSERT_EQ(generator->numberOfPages(), 3);
    EXPECT_EQ(generator->comicFormat(), ComicFormat::compressed(ComicPageExtraction::CompressedFileFormat::zip));
    EXPECT_FALSE(generator->isPageCached(0));

    // The cover is page 0, so this load extracts the file that the second load below reads back.
    const ImageResultPtr first = Platform::blockingWait(generator->loadComicCover(true));
    EXPECT_EQ(first->mode(), ImageResult::LoadMode::extraction);
    EXPECT_TRUE(first->preDecoded());
    EXPECT_TRUE(generator->isPageCached(0));

    const ImageResultPtr second = Platform::blockingWait(generator->loadComicPage(0, false));
    EXPECT_EQ(second->mode(), ImageResult::LoadMode::diskCache);
    // The colour check below asks for red above 200 instead of exactly 255 because JPEG is lossy;
    // the blue page would stay far below that.
    EXPECT_EQ(second->image().pixelSize(), QSize(60, 90));
    // Page order is "2.jpg" before "10.jpg".
    EXPECT_GT(first->image().image().pixelColor(30, 45).red(), 200);
}

TEST_F(ArchiveGenerator, RefusesIndexesOutsideThePages) {
    const auto generator = generatorFor(m_comic);
    // These are the nearest indexes on either side of the valid range 0 to 2.
    for (const qint64 index : {qint64(-1), qint64(3)}) {
        // A new capture for each index, so the message of one failure cannot satisfy the check for
        // the next.
        Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
        const auto error = loadError<ComicPageLoadError>(*generator, index, true);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->errorCase(), ComicPageLoadError::Case::pageIndexIsOutOfBounds);
        EXPECT_EQ(error->index(), index);
        EXPECT_EQ(error->totalPages(), 3);
        EXPECT_TRUE(capture.messages().contains(QStringLiteral("Failed to load page %1").arg(index)));
    }
}

// Decoding is requested so that the failure shows up after extraction. The file must then be gone,
// or the page would count as cached although it cannot be shown.
TEST_F(ArchiveGenerator, RemovesTheFileOfAPageThatDoesNotDecode) {
    const auto generator = generatorFor(m_comic);
    // Page order: 2.jpg, 3.jpg (not a picture), 10.jpg.
    const auto error = loadError<ComicPageLoadError>(*generator, 1, true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), ComicPageLoadError::Case::unableToDecodeImage);
    EXPECT_FALSE(generator->isPageCached(1));
    // The other pages' files stay.
    Platform::blockingWait(generator->loadComicPage(0, false));
    EXPECT_TRUE(generator->isPageCached(0));
}

TEST(ComicPageImageGeneratorFactory, ChoosesTheGeneratorByExtensionWithTheFallback) {
    QTemporaryDir folder;
    // The upper-case extension checks that the choice of generator ignores case.
    const QString image = folder.filePath(QStringLiteral("Cover.JPG"));
    writeBytes(image, jpegPage(Qt::red));
    // A zip archive under a "cbr" name: the format must come from trying the contents, not from
    // the extension alone.
    const QString disguised = folder.filePath(QStringLiteral("comic.cbr"));
    FilePacking::Testing::writeZip(disguised, {{QStringLiteral("1.jpg"), jpegPage(Qt::red)}});

    EXPECT_EQ(generatorFor(image)->comicFormat(), ComicFormat::rawImage());
    const auto first = generatorFor(disguised);
    const auto second = generatorFor(disguised);
    EXPECT_EQ(first->comicFormat(), ComicFormat::compressed(ComicPageExtraction::CompressedFileFormat::zip));
    // Each call names a folder of its own, which building does not create.
    ASSERT_TRUE(first->internalCacheContainerPath() && second->internalCacheContainerPath());
    // Separate folders keep two generators of the same comic from sharing extracted files.
    EXPECT_NE(first->internalCacheContainerPath()->absolutePath(), second->internalCacheContainerPath()->absolutePath());
    EXPECT_FALSE(QDir(first->internalCacheContainerPath()->absolutePath()).exists());

    // "jxl" is a page image only from system version 17.
    const QString jxl = folder.filePath(QStringLiteral("page.jxl"));
    // The content does not matter here, because the extension is expected to be refused first.
    writeBytes(jxl, QByteArray("not a picture"));
    // The override is scoped and stays in force until the end of the test, so checks that need the
    // real version belong above it.
    Platform::SystemVersion::Override older(Platform::SystemVersion{16, 0});
    try {
        generatorFor(jxl);
        // Without this line the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "a generator for jxl before version 17";
    } catch (const ComicFileFormats::ComicExtensionError& error) {
        EXPECT_EQ(error.code(), ComicFileFormats::ComicExtensionError::Code::invalidExtension);
        EXPECT_EQ(error.fileExtension(), QStringLiteral("jxl"));
    }
}

// A single image has one page but accepts other indexes as well, which the load of index 7 and the
// cache check of index 3 confirm.
TEST(RawImagePageGenerator, LoadsTheOneImageForEveryIndex) {
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("page.png"));
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(image, "PNG"));
    const auto generator = generatorFor(image);

    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    const ImageResultPtr result = Platform::blockingWait(generator->loadComicPage(7, false));
    EXPECT_EQ(result->image().pixelSize(), QSize(30, 20));
    // The image was opened without decoding, and 30 by 20 pixels is far too small to be shrunk,
    // which would have marked it as decoded.
    EXPECT_FALSE(result->preDecoded());
    EXPECT_EQ(result->mode(), ImageResult::LoadMode::diskCache);
    EXPECT_EQ(generator->numberOfPages(), 1);
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("Page from disk cache 7")));
    EXPECT_TRUE(generator->isPageCached(3));

    // The extension is accepted, so a generator is built; the text content fails only when the
    // page is loaded.
    const QString notAnImage = folder.filePath(QStringLiteral("page.gif"));
    writeBytes(notAnImage, QByteArray("plain text"));
    // Loading undecoded matters: with decoding, the same file would fail with unableToDecodeImage
    // instead.
    const auto error = loadError<ComicPageLoadError>(*generatorFor(notAnImage), 0, false);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), ComicPageLoadError::Case::unableToReadFromDisk);
    EXPECT_EQ(error->path(), QFileInfo(notAnImage).absoluteFilePath());
}

TEST(ExtractionFolder, OnlyItemsStrictlyBelowTheFolderAreInside) {
    using CoreFileSystem::Path;
    const Path folder = Path::fromFolderPath(QStringLiteral("/tmp/ComicPageImageGenerator/A1"));
    // The third path starts with the folder's text but cleans to a sibling, "A2". The fourth
    // shares the prefix "A1" without being below it. The folder itself does not count as inside.
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("/tmp/ComicPageImageGenerator/A1/pages/1.jpg"), true},
        {QStringLiteral("/tmp/ComicPageImageGenerator/A1"), false},
        {QStringLiteral("/tmp/ComicPageImageGenerator/A1/../A2/1.jpg"), false},
        {QStringLiteral("/tmp/ComicPageImageGenerator/A10/1.jpg"), false},
        {QStringLiteral("/home/user/comic.cbz"), false},
    };
    for (const auto& [path, inside] : cases) {
        // The path is printed on failure, since the loop gives each case the same source line.
        EXPECT_EQ(isInsideFolder(Path::fromFilePath(path), folder), inside) << qPrintable(path);
    }
}
