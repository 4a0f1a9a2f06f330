/*
 * Runs the PDF page generator on small documents that each test builds in memory and writes to its
 * own temporary folder. Loads go through a generator opened on the file, and blockingWait turns
 * their asynchronous results into plain values or thrown errors. The tests cover page sizes in
 * points and in pixels, the error for each kind of bad input, and the size calculation, which
 * takes its memory figure as an argument.
 */
#include "GeneratorTesting.h"
#include "TestPDF.h"

#include <ComicPageGeneration/PDFPageImageGenerator.h>

#include <QTemporaryDir>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;

namespace {

using Error = PDFPageImageGenerator::Error;

// The file lasts only as long as `folder`, so the tests declare the folder before the generator
// that reads from it.
QString writePDF(const QTemporaryDir& folder, const QString& name, const QList<TestPDFPage>& pages) {
    const QString path = folder.filePath(name);
    writeBytes(path, makePDF(pages));
    return path;
}

} // namespace

TEST(PDFPageImageGenerator, RendersTheRotatedCropBoxAtItsSizeInPoints) {
    QTemporaryDir folder;
    // The second page is turned by 270 degrees, so its 120 × 300 crop box must come out as 300 ×
    // 120.
    const auto generator = generatorFor(writePDF(folder, QStringLiteral("book.pdf"),
                                                 {{QRectF(0, 0, 400, 500), QRectF(50, 50, 120.5, 300), 0},
                                                  {QRectF(0, 0, 400, 500), QRectF(50, 50, 120, 300), 270}}));
    ASSERT_EQ(generator->numberOfPages(), 2);
    EXPECT_FALSE(generator->isPageCached(0));

    // The flag makes no difference here: either way the result counts as decoded.
    for (const bool decoded : {false, true}) {
        const ImageResultPtr cover = Platform::blockingWait(generator->loadComicCover(decoded));
        EXPECT_EQ(cover->mode(), ImageResult::LoadMode::extraction);
        EXPECT_TRUE(cover->preDecoded());
        EXPECT_EQ(cover->image().size(), QSizeF(120.5, 300)); // fractions kept
        EXPECT_EQ(cover->image().pixelSize(), QSize(121, 300)); // the offscreen screen's scale is 1
    }
    const ImageResultPtr turned = Platform::blockingWait(generator->loadComicPage(1, true));
    EXPECT_EQ(turned->image().size(), QSizeF(300, 120));
    EXPECT_EQ(turned->image().pixelSize(), QSize(300, 120));
}

TEST(PDFPageImageGenerator, FailsWithItsErrorsForMissingPagesBadBoxesAndOtherFiles) {
    QTemporaryDir folder;
    // A document without pages still opens, so the failure comes from the page load and not from
    // creating the generator.
    const auto empty = generatorFor(writePDF(folder, QStringLiteral("empty.pdf"), {}));
    const auto missing = loadError<Error>(*empty, 0, true);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->nsError().code(), 1);
    EXPECT_EQ(missing->nsError().userInfo().value(QStringLiteral("pageIndex")).toLongLong(), 0);

    // A page so long that even within the memory share it has no sane bitmap. (Poppler
    // answers a page box of no area with the default page size, so none reaches the render.)
    const auto absurd = generatorFor(
        writePDF(folder, QStringLiteral("absurd.pdf"), {{QRectF(0, 0, 100000, 1), std::nullopt, 0}}));
    const auto error = loadError<Error>(*absurd, 0, true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorCase(), Error::Case::unableToRenderImage);

    const QString text = folder.filePath(QStringLiteral("text.pdf"));
    writeBytes(text, QByteArray("plain text"));
    try {
        PDFPageImageGenerator::with(CoreFileSystem::Path::fromFilePath(text));
        ADD_FAILURE() << "a generator for a text file";
    } catch (const Error& error) {
        EXPECT_EQ(error.errorCase(), Error::Case::unableToCreatePDFDocument);
        EXPECT_EQ(error.nsError().code(), 0);
    }
}

TEST(PDFPageImageGenerator, ShrinksPagesOverTheMemoryShare) {
    // 1000 × 1000 points is 4,000,000 bytes; with 80,000,000 bytes the ratio is 0.05.
    const QSizeF size = PDFPageImageGenerator::renderSize(QSizeF(1000, 1000), 80000000);
    // The ratio is twice the share of 0.025, so each side is multiplied by 0.025 / 0.05 = 0.5.
    EXPECT_EQ(size, QSizeF(500, 500));
    // About 80,500 bytes is a ratio near 0.001, so the size returns unchanged, fractions included.
    EXPECT_EQ(PDFPageImageGenerator::renderSize(QSizeF(100.5, 200.25), 80000000), QSizeF(100.5, 200.25));
    // No estimate overflows: an absurd box still gives a finite size.
    const QSizeF absurd = PDFPageImageGenerator::renderSize(QSizeF(1e200, 1e200), 80000000);
    EXPECT_TRUE(std::isfinite(absurd.width()) && absurd.width() <= 1000);
}
