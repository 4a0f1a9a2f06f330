/*
 * Pins down how an image derives its size, scale and duration from what it is built with, and
 * which input it corrects or drops.
 */
#include <Platform/Image.h>

#include <gtest/gtest.h>

#include <limits>

using Platform::Image;
using Platform::ImageFrame;

TEST(Image, SizeIsInPointsAndBadScalesCountAsOne) {
    const QImage pixels(200, 100, QImage::Format_ARGB32);
    EXPECT_EQ(Image(pixels, 2).size(), QSizeF(100, 50));
    // NaN fails every ordered comparison, so a check for `scale <= 0` alone would let it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Image(pixels, bad).scale(), 1.0);
    }
    EXPECT_TRUE(Image().isNull());
}

TEST(Image, AnimatedImageKeepsItsFramesAndTheFirstIsTheStillImage) {
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // The null frame is dropped, leaving two, and the delay of -5 adds nothing to the duration of
    // 0.1.
    const Image image = Image::animated({{red, 0.1}, {QImage(), 1}, {blue, -5}});
    ASSERT_TRUE(image.isAnimated());
    EXPECT_EQ(image.frames().size(), 2);
    EXPECT_EQ(image.image(), red);
    EXPECT_DOUBLE_EQ(image.duration(), 0.1);
    EXPECT_FALSE(Image::animated({{red, 1}}).isAnimated());
}
