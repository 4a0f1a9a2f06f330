#include "GeneratorTesting.h"
#include "TestArchives.h"
#include "TestPDF.h"

#include <Platform/Testing/ImageFixtures.h>

#include <QTemporaryDir>

#include <cmath>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;

namespace {

// The smallest bitmap that still covers `points` fitted within `fitting` pixels.
QSize fittedPixels(QSizeF points, QSize fitting) {
    const double ratio = std::min(fitting.width() / points.width(), fitting.height() / points.height());
    return QSize(int(std::ceil(points.width() * ratio)), int(std::ceil(points.height() * ratio)));
}

void expectReducedLike(const ImageResult& thumbnail, const ImageResult& full, QSize fitting) {
    // The size in points, which thumbnail replies are sized from, is exactly the full one.
    EXPECT_EQ(thumbnail.image().size(), full.image().size());
    EXPECT_TRUE(thumbnail.preDecoded());
    const QSize pixels = thumbnail.image().pixelSize();
    EXPECT_LT(pixels.width(), full.image().pixelSize().width());
    EXPECT_LT(pixels.height(), full.image().pixelSize().height());
    const QSize needed = fittedPixels(full.image().size(), fitting);
    EXPECT_GE(pixels.width(), needed.width());
    EXPECT_GE(pixels.height(), needed.height());
}

} // namespace

TEST(ThumbnailCover, ArchiveCoverIsDecodedSmallWhileItsFileAndPageLoadsStayWhole) {
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    // Odd sides: the reduced bitmap's sides are rounded, its size in points must not be.
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("1.jpg"), jpegPage(Qt::red, QSize(2501, 3803))}});
    const QSize fitting(256, 256);

    const auto generator = generatorFor(comic);
    const ImageResultPtr thumbnail = Platform::blockingWait(generator->loadComicThumbnailCover(fitting));
    const ImageResultPtr full = Platform::blockingWait(generator->loadComicCover(true));
    EXPECT_EQ(full->image().pixelSize(), QSize(2501, 3803));
    EXPECT_EQ(full->image().size(), QSizeF(2501, 3803));
    expectReducedLike(*thumbnail, *full, fitting);
    EXPECT_EQ(thumbnail->image().pixelSize(), QSize(2501 / 8, 3803 / 8)); // libjpeg's 1/8 scale
    EXPECT_GT(thumbnail->image().image().pixelColor(100, 200).red(), 200);
    // A page load after the thumbnail reads the extracted file, which stayed whole.
    EXPECT_EQ(Platform::blockingWait(generator->loadComicPage(0, true))->image().pixelSize(), QSize(2501, 3803));

    // A fitting size as large as the page leaves nothing to reduce.
    const auto again = generatorFor(comic);
    EXPECT_EQ(Platform::blockingWait(again->loadComicThumbnailCover(QSize(4000, 4000)))->image().pixelSize(),
              QSize(2501, 3803));
}

TEST(ThumbnailCover, PDFCoverIsDrawnSmallWithTheFullSizeInPoints) {
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book.pdf"));
    writeBytes(book, makePDF({{QRectF(0, 0, 1200, 1700.5), {}, 0}}));
    const QSize fitting(128, 128);

    const auto generator = generatorFor(book);
    const ImageResultPtr thumbnail = Platform::blockingWait(generator->loadComicThumbnailCover(fitting));
    const ImageResultPtr full = Platform::blockingWait(generator->loadComicCover(true));
    EXPECT_EQ(full->image().size(), QSizeF(1200, 1700.5));
    expectReducedLike(*thumbnail, *full, fitting);
    EXPECT_EQ(thumbnail->image().pixelSize(), fittedPixels(full->image().size(), fitting));
}

TEST(ThumbnailCover, AnAnimatedCoverIsItsFirstFrameAloneWhileItsPageKeepsEveryFrame) {
    QTemporaryDir folder;
    const QSize canvas(64, 48);
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(
        comic, {{QStringLiteral("1.gif"),
                 Platform::Testing::animatedGIFOfOnePixelChanges(canvas, 300, Qt::red, Qt::blue, 2)}});
    QList<QImage> frames;
    for (int index = 0; index < 10; ++index) {
        QImage frame(canvas, QImage::Format_RGB32);
        frame.fill(index % 2 == 0 ? Qt::red : Qt::blue);
        frames.append(frame);
    }
    const QString picture = folder.filePath(QStringLiteral("picture.webp"));
    writeBytes(picture, Platform::Testing::encodeAnimatedWebP(frames, QList<int>(10, 40)));

    for (const auto& [path, frameCount] : {std::pair{comic, 300}, std::pair{picture, 10}}) {
        SCOPED_TRACE(path.toStdString());
        // Drawn small, and drawn whole where the request's size is not usable.
        for (const QSize fitting : {QSize(32, 32), QSize()}) {
            const ImageResultPtr thumbnail =
                Platform::blockingWait(generatorFor(path)->loadComicThumbnailCover(fitting));
            EXPECT_FALSE(thumbnail->image().isAnimated());
            EXPECT_EQ(thumbnail->image().size(), QSizeF(canvas));
            EXPECT_EQ(thumbnail->image().image().pixelColor(1, 1), QColor(Qt::red));
        }
        EXPECT_EQ(Platform::blockingWait(generatorFor(path)->loadComicPage(0, true))->image().frames().size(),
                  frameCount);
    }
}
