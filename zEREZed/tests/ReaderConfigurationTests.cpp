/*
 * Compares the logo held by a freshly built configuration with the bundle's icon-logo PNG loaded
 * directly through QImage, channel by channel over the whole picture.
 */
#include <zEREZed/ModuleBundle.h>
#include <zEREZed/ReaderConfiguration.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zEREZed;

namespace {

// The quote card's logo is the bundle's picture, pixel for pixel as Qt's own reader gives it.
TEST(ReaderConfiguration, TheLogoIsTheBundlePictureAsQtReadsIt) {
    const auto path = moduleBundle().pathForResource(QStringLiteral("icon-logo"), QStringLiteral("png"));
    ASSERT_TRUE(path);
    const QImage expected = QImage(*path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());

    const ReaderConfiguration configuration(std::nullopt, false);
    ASSERT_TRUE(configuration.quoteCustomLogoImage);
    const QImage logo = configuration.quoteCustomLogoImage->image().convertToFormat(QImage::Format_ARGB32);
    // The loops below take their bounds from the logo and read both images at the same
    // coordinates, so a size mismatch has to stop the test here.
    ASSERT_EQ(logo.size(), expected.size());
    int largest = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb a = logo.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // Keeps the widest single-channel gap so far: red 200 against 198 with equal other
            // channels raises it to 2, which fails the final check.
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    EXPECT_LE(largest, 1);
}

} // namespace
