/*
 * Runs a Gaussian blur over small bitmaps and checks that the result keeps the input's size, and
 * that a filter giving no image yields an empty optional.
 */
#include <ComicPageGeneration/CIFilterFilteredImage.h>

#include <gtest/gtest.h>

using ComicPageGeneration::filteredImage;

TEST(FilteredImage, AGaussianBlurAnswersABitmapOfExactlyTheInputsSize) {
    QImage bitmap(31, 17, QImage::Format_RGB32);
    bitmap.fill(Qt::darkBlue);
    bitmap.setPixel(15, 8, qRgb(255, 255, 255));
    const auto blur = Platform::CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    blur->setValue(4.0, Platform::kCIInputRadiusKey);
    const std::optional<QImage> result = filteredImage(*blur, bitmap);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size(), bitmap.size());
    // Pixel (16, 8) is the neighbour right of the dot at (15, 8): it starts dark blue and differs
    // only if the blur reached it.
    EXPECT_NE(result->pixel(16, 8), bitmap.pixel(16, 8)); // the white dot spread
}

TEST(FilteredImage, AFilterThatGivesNoImageAnswersNothing) {
    const auto blur = Platform::CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    blur->setValue(-3.0, Platform::kCIInputRadiusKey);
    EXPECT_FALSE(filteredImage(*blur, QImage(8, 8, QImage::Format_RGB32)).has_value());
}
