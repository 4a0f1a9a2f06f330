#include "GeneratorTesting.h"
#include "LimitedMemory.h"
#include "TestArchives.h"
#include "TestPDF.h"

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <ComicPageExtraction/UIImageDecodingError.h>
#include <Fundrel/ImageMemoryError.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QPainter>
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

// Whether the error, or one it carries, is the memory guard's.
bool holdsMemoryError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Fundrel::ImageMemoryError&) {
        return true;
    } catch (const ComicPageLoadError& carrying) {
        return holdsMemoryError(carrying.error());
    } catch (const ComicPageExtraction::UIImageDecodingError& carrying) {
        return carrying.error() && holdsMemoryError(carrying.error());
    } catch (...) {
        return false;
    }
}

QImage quadrantPicture(QSize size, const QList<QColor>& quadrants) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, quadrants[0]);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, quadrants[1]);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, quadrants[2]);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight, quadrants[3]);
    return picture;
}

} // namespace

TEST(ThumbnailCover, APictureOverTheMemoryLeftIsDrawnFromAReducedReadAndOneReadWholeIsRefused) {
    // 1600 × 1200 pixels take 7.5 MiB: with 4 MiB free they are read reduced. The comic's page,
    // a 1-bit palette PNG of 4000 × 400 (6.1 MiB), is over the share of 200 MB of memory too:
    // read at half its sides (the read that covers its shrunk size and that size together do not
    // fit in 8 MiB), its file is rewritten at that size.
    QTemporaryDir folder;
    const QList<QColor> quadrants{Qt::red, Qt::green, Qt::blue, Qt::white};
    const QImage picture = quadrantPicture(QSize(1600, 1200), quadrants);
    std::optional<Platform::Testing::PngColourTypeFixture> palette;
    for (const auto& fixture : Platform::Testing::pngOfEveryColourType(QSize(4000, 400))) {
        if (fixture.name == "palette 1-bit") {
            palette = fixture;
        }
    }
    ASSERT_TRUE(palette);
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("1.png"), palette->bytes}});
    struct Sample {
        QString name; // a picture's extension
        QByteArray data; // a picture given directly; none for the comic
        int mebibytesFree;
        QSizeF points;
        QList<QColor> quadrants;
        int tolerance;
    };
    const QList<Sample> samples{
        {"jpg", Platform::Testing::encodeWithQt(picture, "jpeg"), 4, QSizeF(1600, 1200), quadrants, 40},
        {"webp", Platform::Testing::encodeWebP(picture), 4, QSizeF(1600, 1200), quadrants, 40},
        {"png", Platform::Testing::encodeWithQt(picture, "png"), 4, QSizeF(1600, 1200), quadrants, 2},
        {"comic of a 1-bit palette png", {}, 8, QSizeF(2000, 200), palette->quadrants, 40},
    };
    const ImageSizeLimitFilter::PhysicalMemoryOverride physical(200'000'000);
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        QString path = comic;
        if (!sample.data.isEmpty()) {
            path = folder.filePath(QStringLiteral("picture.") + sample.name);
            writeBytes(path, sample.data);
        }
        const auto generator = generatorFor(path);
        const LimitedMemory memory(sample.mebibytesFree);
        const ImageResultPtr thumbnail = Platform::blockingWait(generator->loadComicThumbnailCover(QSize(256, 256)));
        EXPECT_EQ(thumbnail->image().size(), sample.points);
        EXPECT_LT(thumbnail->image().pixelSize().width(), 1000);
        EXPECT_EQ(Platform::Testing::quadrantMismatch(thumbnail->image().image(), sample.quadrants, sample.tolerance)
                      .toStdString(),
                  "");
    }
    // With memory enough, a page over the share is drawn at exactly its shrunk size, from a
    // read that covers it: 1600 × 1200 against 50 MB shrink to 261 × 196, read at a quarter.
    {
        const QString jpegComic = folder.filePath(QStringLiteral("jpeg.cbz"));
        FilePacking::Testing::writeZip(jpegComic,
                                       {{QStringLiteral("1.jpg"), Platform::Testing::encodeWithQt(picture, "jpeg")}});
        const ImageSizeLimitFilter::PhysicalMemoryOverride small(50'000'000);
        const ImageResultPtr page = Platform::blockingWait(generatorFor(jpegComic)->loadComicPage(0, true));
        EXPECT_EQ(page->image().pixelSize(), QSize(261, 196));
        EXPECT_EQ(Platform::Testing::quadrantMismatch(page->image().image(), quadrants, 40).toStdString(), "");
    }
    // A picture its decoder reads whole is refused before it is decoded: cut after its header,
    // it gives the memory error, not that of a picture that does not decode.
    const QString bmp = folder.filePath(QStringLiteral("cut.bmp"));
    writeBytes(bmp, Platform::Testing::encodeWithQt(picture, "bmp").left(200));
    const LimitedMemory memory(4);
    try {
        Platform::blockingWait(generatorFor(bmp)->loadComicThumbnailCover(QSize(256, 256)));
        ADD_FAILURE() << "the load did not fail";
    } catch (const ComicPageLoadError& error) {
        EXPECT_EQ(error.errorCase(), ComicPageLoadError::Case::unableToDecodeImage);
        EXPECT_TRUE(holdsMemoryError(error.error()));
    }
}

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
