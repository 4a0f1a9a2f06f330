#include "GeneratorTesting.h"
#include "TestPDF.h"

#include <ComicPageGeneration/PDFPageImageGenerator.h>

#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

#include <QDir>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;

namespace {

using Error = PDFPageImageGenerator::Error;

QString writePDF(const QTemporaryDir& folder, const QString& name, const QList<TestPDFPage>& pages) {
    const QString path = folder.filePath(name);
    writeBytes(path, makePDF(pages));
    return path;
}

// The test page as it should look: the crop box red, the green square of a fifth of its
// width at its lower-left corner, wherever the rotation takes that corner (`corner`, in
// fractions of the picture); pixels along the square's edges may blend.
QImage expectedPage(QSize size, double side, QPointF corner) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(QRectF(corner.x() * (size.width() - side), corner.y() * (size.height() - side), side, side),
                     Qt::green);
    return image;
}

// The pixels that differ from the expected picture by more than `tolerance` in a channel,
// not counting those within `band` pixels of a colour edge of the expected picture.
int differingPixels(const QImage& drawn, const QImage& expected, int tolerance, int band) {
    const QImage actual = drawn.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            bool nearEdge = false;
            for (int dy = -band; dy <= band && !nearEdge; ++dy) {
                for (int dx = -band; dx <= band && !nearEdge; ++dx) {
                    const QPoint other(x + dx, y + dy);
                    nearEdge = expected.rect().contains(other) && expected.pixel(other) != want;
                }
            }
            const QRgb got = actual.pixel(x, y);
            if (!nearEdge && (std::abs(qRed(got) - qRed(want)) > tolerance ||
                              std::abs(qGreen(got) - qGreen(want)) > tolerance ||
                              std::abs(qBlue(got) - qBlue(want)) > tolerance)) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

TEST(PDFPageImageGenerator, DrawsTheFirstPageAsItsRotationShowsItAtBothSizes) {
    QTemporaryDir folder;
    const QRectF media(0, 0, 400, 500);
    const QRectF crop(50, 50, 200, 300); // the green square: 40 points
    struct Case {
        int rotate;
        QSize fullPixels;
        QPointF corner;
    };
    // A quarter turn clockwise takes the lower-left corner to the upper left, and so on.
    const QList<Case> cases = {
        {0, QSize(200, 300), QPointF(0, 1)},
        {90, QSize(300, 200), QPointF(0, 0)},
        {180, QSize(200, 300), QPointF(1, 0)},
        {270, QSize(300, 200), QPointF(1, 1)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.rotate);
        // A blue second page: the cover is the first page.
        const auto generator = generatorFor(writePDF(folder, QStringLiteral("turned-%1.pdf").arg(testCase.rotate),
                                                     {{media, crop, testCase.rotate}, {media, std::nullopt, 0}}));
        const ImageResultPtr full = Platform::blockingWait(generator->loadComicCover(true));
        ASSERT_EQ(full->image().pixelSize(), testCase.fullPixels);
        // The full page went through the JPEG round trip: near, not exact.
        EXPECT_EQ(differingPixels(full->image().image(), expectedPage(testCase.fullPixels, 40, testCase.corner), 6, 2),
                  0);

        // A thumbnail is drawn at half the size and answered as drawn: within a level.
        const QSize fitting = testCase.fullPixels / 2;
        const ImageResultPtr small = Platform::blockingWait(generator->loadComicThumbnailCover(fitting));
        ASSERT_EQ(small->image().pixelSize(), fitting);
        const QImage expected = expectedPage(fitting, 20, testCase.corner);
        EXPECT_EQ(differingPixels(small->image().image(), expected, 1, 1), 0);
        if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty() && testCase.rotate == 90) {
            small->image().image().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("pdf-cover-turned.png")));
        }
    }
}

TEST(PDFPageImageGenerator, LoadsAskedForTogetherEachDrawTheirOwnPage) {
    QTemporaryDir folder;
    const QRectF media(0, 0, 400, 500);
    const QRectF crop(50, 50, 200, 300);
    // Red where the crop box is drawn, blue where the whole media box is.
    const auto generator = generatorFor(writePDF(folder, QStringLiteral("three.pdf"),
                                                 {{media, crop, 0}, {media, std::nullopt, 0}, {media, crop, 90}}));
    // Started on the main actor, the loads queue in the order asked for (a load that waits
    // behind another and is cancelled cancels that one too).
    const auto load = [generator](qint64 index) {
        return Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(),
                                                  [generator, index] { return generator->loadComicPage(index, true); });
    };
    // A cancelled load ends as cancelled and leaves the document to the next ones.
    const auto cancelled = load(1);
    cancelled.cancel();
    const QList<std::pair<qint64, Platform::Task<ImageResultPtr>>> loads = {{2, load(2)}, {0, load(0)}, {1, load(1)}};
    EXPECT_THROW(Platform::blockingWait(cancelled), Platform::CancellationError);

    struct Expected {
        QSize pixels;
        QColor centre;
    };
    const QMap<qint64, Expected> expected = {
        {0, {QSize(200, 300), Qt::red}}, {1, {QSize(400, 500), Qt::blue}}, {2, {QSize(300, 200), Qt::red}}};
    for (const auto& [index, task] : loads) {
        SCOPED_TRACE(index);
        const QImage page = Platform::blockingWait(task)->image().image();
        ASSERT_EQ(page.size(), expected[index].pixels);
        const QColor centre = page.pixelColor(page.width() / 2, page.height() / 2);
        const QColor want = expected[index].centre;
        EXPECT_LE(std::abs(centre.red() - want.red()) + std::abs(centre.green() - want.green()) +
                      std::abs(centre.blue() - want.blue()),
                  12);
    }
}

TEST(PDFPageImageGenerator, RendersTheRotatedCropBoxAtItsSizeInPoints) {
    QTemporaryDir folder;
    const auto generator = generatorFor(writePDF(folder, QStringLiteral("book.pdf"),
                                                 {{QRectF(0, 0, 400, 500), QRectF(50, 50, 120.5, 300), 0},
                                                  {QRectF(0, 0, 400, 500), QRectF(50, 50, 120, 300), 270}}));
    ASSERT_EQ(generator->numberOfPages(), 2);
    EXPECT_FALSE(generator->isPageCached(0));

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
    EXPECT_EQ(size, QSizeF(500, 500));
    EXPECT_EQ(PDFPageImageGenerator::renderSize(QSizeF(100.5, 200.25), 80000000), QSizeF(100.5, 200.25));
    // No estimate overflows: an absurd box still gives a finite size.
    const QSizeF absurd = PDFPageImageGenerator::renderSize(QSizeF(1e200, 1e200), 80000000);
    EXPECT_TRUE(std::isfinite(absurd.width()) && absurd.width() <= 1000);
}

TEST(PDFPageImageGenerator, TakesAFileAsAPDFOnlyWithItsHeaderInItsFirstKilobyte) {
    QTemporaryDir folder;
    const QByteArray pdf = makePDF({{QRectF(0, 0, 60, 90), std::nullopt, 0}});
    struct Case {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    // Poppler itself would open all of these, rebuilding the cross-references of the shifted ones.
    const QList<Case> cases = {
        {"at the start", pdf, true},
        {"after 1000 bytes of junk", QByteArray(1000, ' ') + pdf, true},
        {"after 1024 bytes of junk", QByteArray(1024, ' ') + pdf, false},
        {"after a megabyte of zeros", QByteArray(1 << 20, '\0') + pdf, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString path = folder.filePath(QStringLiteral("book.pdf"));
        writeBytes(path, test.bytes);
        try {
            const auto generator = PDFPageImageGenerator::with(CoreFileSystem::Path::fromFilePath(path));
            EXPECT_TRUE(test.opens);
            EXPECT_EQ(generator->numberOfPages(), 1);
        } catch (const Error& error) {
            EXPECT_FALSE(test.opens);
            EXPECT_EQ(error.errorCase(), Error::Case::unableToCreatePDFDocument);
        }
    }
}

TEST(ComicPageImageGeneratorFactory, RefusesAFileThatIsNeitherAnArchiveNorAPDF) {
    // A comic whose archive readers give up (its end lies past the zeros), with a PDF further
    // in: not a PDF either, so no format opens it, and its own format's error is the answer.
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("padded.cbz"));
    writeBytes(comic, QByteArray(2048, '\0') + makePDF({{QRectF(0, 0, 60, 90), std::nullopt, 0}}) +
                          QByteArray(1 << 17, '\0'));
    try {
        Platform::blockingWait(
            ComicPageImageGeneratorFactory::pageImageGenerator(CoreFileSystem::Path::fromFilePath(comic)));
        ADD_FAILURE() << "a generator for a file that is no comic";
    } catch (const Error&) {
        ADD_FAILURE() << "the PDF attempt's error, not the comic format's";
    } catch (const std::exception&) {
    }
}
