/*
 * Exercises the ready-made filters by building small synthetic pages and measuring what comes
 * back. A page goes through outputOf, which stores it as the filter's input image and runs the
 * filter; variance and steepestStep then turn the result into numbers that can be compared with
 * the same measure of the input. The blur is also compared pixel by pixel with the filter that
 * CIFilter::filterWithName gives for "CIGaussianBlur".
 */
#include <Platform/CIFilterBuiltins.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Platform;

namespace {

// A flat grey field with uniform noise of ±`amplitude`, seeded so every run sees the same page.
QImage noisyField(QSize size, int amplitude) {
    QRandomGenerator random(42);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // bounded() leaves out its upper limit, hence the + 1: an amplitude of 4 draws 0 … 8
            // and gives levels 124 … 132, with 128 in the middle.
            const int v = 128 + int(random.bounded(2 * amplitude + 1)) - amplitude;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// A soft vertical edge from dark to light across a few pixels.
QImage softEdge(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        // For a width of 64 the ramp is 60 + (x - 29) * 25: 60 up to x = 29, 85 at 30, 185 at 34,
        // then held to 200 from 35 on. The steepest step is therefore 25, and the last one only
        // 15.
        const int v = std::clamp(60 + (x - size.width() / 2 + 3) * 25, 60, 200);
        for (int y = 0; y < size.height(); ++y) {
            image.setPixel(x, y, qRgb(v, v, v));
        }
    }
    return image;
}

// Mean of the squares less the square of the mean, gathered in one pass over the grey levels. The
// image must not be empty, since the sums are divided by its pixel count.
double variance(const QImage& image) {
    double sum = 0, squares = 0;
    const double count = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGray(image.pixel(x, y));
            sum += v;
            squares += double(v) * v;
        }
    }
    const double mean = sum / count;
    return squares / count - mean * mean;
}

// The largest step between horizontal neighbours along the middle row.
int steepestStep(const QImage& image) {
    int steepest = 0;
    const int y = image.height() / 2;
    for (int x = 1; x < image.width(); ++x) {
        // One row is enough because every row of softEdge is alike; the absolute value makes
        // rising and falling edges count the same.
        steepest = std::max(steepest, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))));
    }
    return steepest;
}

// The image stays set on the filter afterwards, and so do its other inputs. A test can set a
// radius first, or call this again with another image on the same filter.
std::optional<CIImage> outputOf(CIFilter& filter, const QImage& input) {
    filter.setValue(QVariant::fromValue(CIImage(input)), kCIInputImageKey);
    return filter.outputImage();
}

} // namespace

TEST(CIFilterBuiltins, SharpeningRaisesEdgeContrastAndKeepsTheExtent) {
    const QImage edge = softEdge(QSize(64, 16));
    for (const auto& make : {CIFilterBuiltins::sharpenLuminanceFilter, CIFilterBuiltins::unsharpMaskFilter}) {
        const auto filter = make();
        const auto output = outputOf(*filter, edge);
        // An assertion that ends the test, because the lines after it read through the optional.
        ASSERT_TRUE(output) << filter->name().toStdString();
        EXPECT_EQ(output->extent(), QRectF(0, 0, 64, 16));
        EXPECT_GT(steepestStep(output->pixels()), steepestStep(edge)) << filter->name().toStdString();
        // A flat area stays flat.
        EXPECT_EQ(qGray(output->pixels().pixel(2, 8)), 60);
    }
}

TEST(CIFilterBuiltins, NoiseReductionLowersTheVarianceOfANoisyField) {
    const QImage noisy = noisyField(QSize(120, 80), 4);
    const auto filter = CIFilterBuiltins::noiseReductionFilter();
    const auto output = outputOf(*filter, noisy);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->pixels().size(), noisy.size());
    // Nine equally likely levels have a variance of (81 - 1) / 12, about 6.7, so the filtered
    // field has to come out below roughly 3.3.
    EXPECT_LT(variance(output->pixels()), variance(noisy) / 2);
    // Yet a real edge is not smoothed away.
    const auto edge = outputOf(*filter, softEdge(QSize(64, 16)));
    // The input's steepest step is 25 levels, so at least one step of the output must still be
    // that high.
    EXPECT_GE(steepestStep(edge->pixels()), steepestStep(softEdge(QSize(64, 16))));
}

TEST(CIFilterBuiltins, MedianRemovesIsolatedSpecks) {
    QImage page(QSize(20, 20), QImage::Format_RGB32);
    page.fill(Qt::white);
    // A single dark pixel is a minority in any window of three or more pixels, so the median there
    // is white.
    page.setPixel(10, 10, qRgb(0, 0, 0));
    const auto output = outputOf(*CIFilterBuiltins::medianFilter(), page);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->extent(), QRectF(0, 0, 20, 20));
    EXPECT_EQ(QColor(output->pixels().pixel(10, 10)), QColor(Qt::white));
}

TEST(CIFilterBuiltins, GaussianBlurSpreadsThreeRadiiLikeTheCoreBlur) {
    QImage page(QSize(30, 20), QImage::Format_RGB32);
    page.fill(Qt::black);
    const auto filter = CIFilterBuiltins::gaussianBlurFilter();
    filter->setValue(2.5, kCIInputRadiusKey);
    const auto output = outputOf(*filter, page);
    ASSERT_TRUE(output);
    // Three radii are 7.5 pixels, rounded up to 8 on each side: 30 + 16 = 46 wide and 20 + 16 = 36
    // high.
    EXPECT_EQ(output->extent(), QRectF(-8, -8, 46, 36));
    // Pixel (0, 0) of the output is (-8, -8) in the plane, where only the page's corner pixel is
    // within reach and its weight rounds to nothing.
    EXPECT_EQ(qAlpha(output->pixels().pixel(0, 0)), 0); // the plane outside stays clear
    // Less the border of 8 this is (15, 10) on the page; a reach of 8 around it stays on opaque
    // pixels, so no transparency is mixed in.
    EXPECT_EQ(qAlpha(output->pixels().pixel(23, 18)), 255);
}

TEST(CIFilterBuiltins, UnusableInputsGiveNoOutput) {
    using Make = std::shared_ptr<CIFilter> (*)();
    for (const Make make : {CIFilterBuiltins::noiseReductionFilter, CIFilterBuiltins::sharpenLuminanceFilter,
                            CIFilterBuiltins::unsharpMaskFilter, CIFilterBuiltins::gaussianBlurFilter,
                            CIFilterBuiltins::medianFilter}) {
        const auto filter = make();
        SCOPED_TRACE(filter->name().toStdString());
        EXPECT_FALSE(filter->outputImage()); // no input image
        EXPECT_FALSE(outputOf(*filter, QImage()));
        // A bitmap with no width is a null QImage even though its height is 10. The new filter
        // carries nothing over from the checks above.
        EXPECT_FALSE(outputOf(*make(), QImage(QSize(0, 10), QImage::Format_RGB32)));
        // The smallest usable image. Its pixels are never filled in, so only the presence of an
        // output is checked.
        EXPECT_TRUE(outputOf(*make(), QImage(QSize(1, 1), QImage::Format_RGB32)));
    }
    const auto filter = CIFilterBuiltins::unsharpMaskFilter();
    // NaN compares false with everything, so a test such as radius < 0 does not catch it. The
    // image set next is usable, which leaves the radius as the reason for no output.
    filter->setValue(std::nan(""), kCIInputRadiusKey);
    EXPECT_FALSE(outputOf(*filter, QImage(QSize(4, 4), QImage::Format_RGB32)));
}

TEST(CIFilterBuiltins, AWideBlurComputedSmallMatchesTheExactBlur) {
    QImage page(QSize(160, 120), QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Tiles of 10 × 10 pixels: x = 9 is still in the first, x = 10 in the next. The two
            // colours differ by 240, 160 and 140 levels in red, green and blue, so each channel
            // has strong edges to blur.
            page.setPixel(x, y, ((x / 10 + y / 10) % 2) ? qRgb(250, 200, 20) : qRgb(10, 40, 160));
        }
    }
    // Both radii are above directBlurRadius, where the filter from filterWithName works on a copy
    // shrunk by int(radius / 4), here 3 and 7.
    for (const double radius : {12.0, 30.0}) {
        const auto fast = CIFilterBuiltins::gaussianBlurFilter();
        const auto exact = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
        fast->setValue(radius, kCIInputRadiusKey);
        exact->setValue(radius, kCIInputRadiusKey);
        const auto a = outputOf(*fast, page);
        const auto b = outputOf(*exact, page);
        ASSERT_TRUE(a && b);
        // The loops below read b at a's coordinates, so the two must cover the same area: 232 ×
        // 192 for radius 12, with 36 pixels of spill on each side.
        ASSERT_EQ(a->extent(), b->extent());
        int worst = 0;
        for (int y = 0; y < a->pixels().height(); ++y) {
            for (int x = 0; x < a->pixels().width(); ++x) {
                const QRgb p = a->pixels().pixel(x, y), q = b->pixels().pixel(x, y);
                // Alpha counts too, since the spilled border fades to transparent and an error
                // there would not show in colour alone.
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        EXPECT_LE(worst, 3) << "radius " << radius;
    }
}
