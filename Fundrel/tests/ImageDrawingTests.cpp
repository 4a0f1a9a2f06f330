/*
 * These tests pin down the geometry and pixel results of the image helpers: scaling, cropping,
 * rotating, filling, tinting, averaging and loading from a folder. Nearly every test builds small
 * bitmaps in memory, so the expected sizes and colours can be worked out by hand. Two units run
 * through the checks: pixelSize() counts bitmap pixels, while size() is that count divided by the
 * image's scale. Helpers that can fail return an empty optional, which is asserted before its
 * value is read, because ASSERT_TRUE leaves the test at once and so prevents a dereference of
 * nothing.
 */
#include <Fundrel/ImageDrawing.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numbers>

using namespace Fundrel;

namespace {

// Width and height are pixels, not points: filled(200, 200, color, 2) is an image of 100 x 100
// points.
Platform::Image filled(int width, int height, QColor color, double scale = 1)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return Platform::Image(image, scale);
}

// Compares identity, not content. Copies of a QImage share a cache key until one of them is
// modified, so equal keys show that the bitmap was passed through, whereas a redrawn image with
// equal pixels would fail.
bool sameImage(const Platform::Image& a, const Platform::Image& b)
{
    return a.image().cacheKey() == b.image().cacheKey();
}

} // namespace

// The factor applies to the pixel size. Here 200 pixels at scale 2 are 100 points, so 0.5 asks for
// 100, which the image already measures in points, and the same bitmap comes back. 0.25 gives 200
// * 0.25 = 50 pixels in a new image of scale 1. A NaN factor gives a null image.
TEST(ImageDrawing, ScalingReturnsTheImageItselfWhenNothingChanges)
{
    const Platform::Image image = filled(200, 200, Qt::red, 2);
    EXPECT_EQ(scaledSize(image), QSizeF(200, 200));
    EXPECT_TRUE(sameImage(scaled(image, 0.5), image));
    const Platform::Image quarter = scaled(image, 0.25);
    EXPECT_EQ(quarter.pixelSize(), QSize(50, 50));
    EXPECT_EQ(quarter.scale(), 1);
    EXPECT_TRUE(scaled(image, std::nan("")).isNull());
}

// The longer target side times the scale becomes the longer side of the result: 100 * 2 = 200. The
// other side follows the source's proportions, 200 * 200 / 300 = 133.3, rounded up to 134, even
// though the target height of 50 would allow just 100 pixels. A square does not count as landscape
// but still takes the longer target side, and small sources are enlarged.
TEST(ImageDrawing, OptimizingSetsTheLongerSide)
{
    const Platform::Image landscape = optimized(filled(300, 200, Qt::blue), QSizeF(100, 50), 2);
    EXPECT_EQ(landscape.pixelSize(), QSize(200, 134));
    const Platform::Image square = optimized(filled(30, 30, Qt::blue), QSizeF(100, 50), 2);
    EXPECT_EQ(square.pixelSize(), QSize(200, 200));
    EXPECT_FALSE(isLandscape(filled(30, 30, Qt::blue)));
}

TEST(ImageDrawing, CropsOnlyInsideTheBitmap)
{
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::red);
    source.setPixelColor(3, 1, Qt::blue);
    const Platform::Image image(source, 2); // 2 x 1 points
    // The crop rectangle is in points. Times the scale of 2 it becomes the pixel rectangle (3, 1,
    // 1, 1), which is exactly the one blue pixel.
    const auto corner = subImageIn(image, QRectF(1.5, 0.5, 0.5, 0.5));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->pixelSize(), QSize(1, 1));
    EXPECT_EQ(corner->image().pixelColor(0, 0), QColor(Qt::blue));
    // In pixels this is (2, 0, 20, 20); clipped to the 4 x 2 bitmap, columns 2 and 3 of both rows
    // remain.
    const auto overhanging = subImageIn(image, QRectF(1, 0, 10, 10));
    ASSERT_TRUE(overhanging);
    EXPECT_EQ(overhanging->pixelSize(), QSize(2, 2));
    // A rectangle that misses the bitmap, or one with a NaN side, has nothing to clip to and gives
    // no image rather than an empty one.
    EXPECT_FALSE(subImageIn(image, QRectF(5, 5, 1, 1)));
    EXPECT_FALSE(subImageIn(image, QRectF(0, 0, std::nan(""), 1)));
}

TEST(ImageDrawing, RotatesOntoTheTurnedBounds)
{
    // The float nearest to a quarter turn is not exact, so the turned bounds come out a few
    // millionths wider than 50. Simply rounding them up would give 51 and fail the size check.
    const Platform::Image turned = rotate(filled(100, 50, Qt::green), float(std::numbers::pi / 2));
    EXPECT_EQ(turned.size(), QSizeF(50, 100));
    EXPECT_EQ(turned.image().pixelColor(25, 50), QColor(Qt::green));
}

TEST(ImageDrawing, FillsAndTints)
{
    const auto rectangle = with(QColor(Qt::red), QSizeF(3, 2));
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->size(), QSizeF(3, 2));
    EXPECT_EQ(rectangle->image().pixelColor(2, 1), QColor(Qt::red));
    // A zero side leaves nothing to fill, so the result is empty.
    EXPECT_FALSE(with(QColor(Qt::red), QSizeF(0, 2)));

    // Without text the result is still a picture: a white square with the given side, checked at
    // its last pixel (7, 7).
    const auto blank = with(QString(), 8.0);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->size(), QSizeF(8, 8));
    EXPECT_EQ(blank->image().pixelColor(7, 7), QColor(Qt::white));
    EXPECT_FALSE(with(QStringLiteral("x"), std::nan("")));

    QImage shape(2, 1, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves the memory of a new bitmap uninitialised, so the second pixel is transparent
    // only because of this fill.
    shape.fill(Qt::transparent);
    shape.setPixelColor(0, 0, Qt::black);
    const Platform::Image source(shape);
    // The source's opacity decides where each colour goes: the opaque left pixel takes the tint
    // and the transparent right one shows the background.
    const auto tinted = tint(source, QColor(Qt::blue), QColor(Qt::white));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(tinted->image().pixelColor(1, 0), QColor(Qt::white));
    // With no tint colour the source itself comes back, and the white background is not applied
    // either.
    const auto untinted = tint(source, std::optional<QColor>(), QColor(Qt::white));
    ASSERT_TRUE(untinted);
    EXPECT_TRUE(sameImage(*untinted, source));
}

TEST(ImageDrawing, AveragesAllPixels)
{
    EXPECT_EQ(averageColor(filled(5, 5, Qt::red)), QColor(255, 0, 0, 255));
    // No fill is needed here, since both pixels are set below.
    QImage halves(2, 1, QImage::Format_ARGB32);
    halves.setPixelColor(0, 0, QColor(0, 0, 0));
    halves.setPixelColor(1, 0, QColor(255, 255, 255));
    // The mean of 0 and 255 is 127.5, and the expected 128 shows that it is rounded rather than
    // cut off.
    EXPECT_EQ(averageColor(Platform::Image(halves)), QColor(128, 128, 128, 255));
    EXPECT_EQ(averageColor(Platform::Image()), std::nullopt);
}

TEST(ImageDrawing, ReadsBundleImagesByName)
{
    // The folder and its files are deleted when this object goes out of scope, so it has to
    // outlive the bundle's use.
    QTemporaryDir folder;
    ASSERT_TRUE(filled(4, 4, Qt::red).image().save(folder.filePath("cover.png")));
    ASSERT_TRUE(filled(8, 8, Qt::red).image().save(folder.filePath("icon@2x.png")));
    const auto bundle = Platform::Bundle::open(folder.path());
    ASSERT_TRUE(bundle);
    const auto cover = image(QStringLiteral("cover"), QStringLiteral("png"), *bundle);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->size(), QSizeF(4, 4));
    // The "@2x" is part of the name passed in, and it also sets the scale: 8 pixels / 2 = 4
    // points.
    const auto icon = image(QStringLiteral("icon@2x"), QStringLiteral("png"), *bundle);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), QSizeF(4, 4));
    EXPECT_FALSE(image(QStringLiteral("missing"), QStringLiteral("png"), *bundle));
}

TEST(ImageDrawing, ResizingKeepsTheRenderingModeAndTintingDrawsATemplateCopy)
{
    for (const auto mode : {Platform::ImageRenderingMode::automatic, Platform::ImageRenderingMode::alwaysOriginal,
                            Platform::ImageRenderingMode::alwaysTemplate}) {
        const Platform::Image source = filled(4, 4, Qt::red).withRenderingMode(mode);
        // The new size does not keep the proportions: a square of 4 x 4 becomes 2 x 3.
        EXPECT_EQ(imageWith(source, QSizeF(2, 3)).renderingMode(), mode);
        // Whatever the image's own mode, its shape takes the colour; the result is a new
        // drawing, which has the automatic mode.
        const auto tinted = tint(source, QColor(Qt::blue), std::nullopt);
        ASSERT_TRUE(tinted);
        EXPECT_EQ(tinted->image().pixelColor(1, 1), QColor(Qt::blue));
        EXPECT_EQ(tinted->renderingMode(), Platform::ImageRenderingMode::automatic);
    }
}
