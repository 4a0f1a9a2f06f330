/*
 * Checks the filter interface through "CIGaussianBlur": lookup by name, default inputs, reading
 * the output by key, cropping it with CIContext, and refusal of unusable inputs. The numbers
 * expected of the crop follow from where squareImage places its square.
 */
#include <Platform/CIFilter.h>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A white square in the middle of a transparent 40 × 20 image.
QImage squareImage() {
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the clear surroundings have to be written.
    image.fill(Qt::transparent);
    // The square covers columns 15 … 24 and rows 5 … 14, so column 14 is the first one outside it
    // on the left.
    for (int y = 5; y < 15; ++y) {
        for (int x = 15; x < 25; ++x) {
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
    return image;
}

} // namespace

TEST(CIFilter, UnknownNamesGiveNoFilter) {
    EXPECT_EQ(CIFilter::filterWithName(QStringLiteral("CINoSuchFilter")), nullptr);
    EXPECT_NE(CIFilter::filterWithName(QStringLiteral("CIGaussianBlur")), nullptr);
}

TEST(CIFilter, GaussianBlurSpreadsPixelsAndWidensItsExtentByThreeRadii) {
    const auto blur = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    EXPECT_EQ(blur->valueForKey(kCIInputRadiusKey).toDouble(), 10.0);
    EXPECT_FALSE(blur->outputImage().has_value()); // no input image yet

    blur->setValue(QVariant::fromValue(CIImage(squareImage())), kCIInputImageKey);
    blur->setValue(2.0, kCIInputRadiusKey);
    const QVariant output = blur->valueForKey(kCIOutputImageKey);
    ASSERT_TRUE(output.canConvert<CIImage>());
    const CIImage image = output.value<CIImage>();
    // A radius of 2 spills 6 pixels on each side: 40 + 12 = 52 and 20 + 12 = 32.
    EXPECT_EQ(image.extent(), QRectF(-6, -6, 52, 32));

    // Cropping to the input's own area makes the coordinates below the same as in squareImage.
    const std::optional<QImage> cropped = CIContext().createCGImage(image, QRectF(0, 0, 40, 20));
    ASSERT_TRUE(cropped.has_value());
    EXPECT_EQ(cropped->size(), QSize(40, 20));
    EXPECT_GT(qAlpha(cropped->pixel(14, 10)), 0);   // spilled out of the square
    EXPECT_LT(qAlpha(cropped->pixel(15, 10)), 255); // the edge is soft
    // The square starts 15 columns away, while the kernel reaches only 6.
    EXPECT_EQ(qAlpha(cropped->pixel(0, 0)), 0);     // far away stays transparent
}

TEST(CIFilter, BadInputsGiveNoOutput) {
    const auto blur = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    blur->setValue(QVariant::fromValue(CIImage(squareImage())), kCIInputImageKey);
    // One radius for each refusal: negative, not finite, and text that does not convert to a
    // number.
    for (const QVariant& radius : {QVariant(-1.0), QVariant(qQNaN()), QVariant(QStringLiteral("x"))}) {
        blur->setValue(radius, kCIInputRadiusKey);
        EXPECT_FALSE(blur->outputImage().has_value());
    }
    blur->setValue(QStringLiteral("not an image"), kCIInputImageKey);
    // The loop left an unusable radius behind; a good one makes the wrong image type the only
    // reason for no output.
    blur->setValue(1.0, kCIInputRadiusKey);
    EXPECT_FALSE(blur->outputImage().has_value());
}
