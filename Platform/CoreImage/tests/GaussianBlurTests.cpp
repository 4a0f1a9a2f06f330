/*
 * Holds the fast blur against a slow, plain one. edgesImage supplies a difficult input, the filter
 * and referenceBlur both blur it, and largestDifference gives the worst channel error, which must
 * stay within a tolerance set for each radius. Further tests cover the two ends of the radius
 * range, where the image passes through unchanged or the radius is cut down.
 */
#include <Platform/CIFilter.h>

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Platform;

namespace {

// The blur written the plain way (a full kernel, one pixel at a time, rounded after each
// pass), which the fast one must reproduce: returns the blurred image of its input widened by
// three sigmas on each side.
QImage referenceBlur(const QImage& input, double sigma) {
    const int half = int(std::ceil(sigma * 3));
    // The full kernel, with the weight for distance i at index i + half; sigma 2.5 gives half = 8
    // and 17 weights.
    std::vector<double> kernel(size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        kernel[size_t(i + half)] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += kernel[size_t(i + half)];
    }
    QImage plane(input.width() + 2 * half, input.height() + 2 * half, QImage::Format_ARGB32_Premultiplied);
    plane.fill(Qt::transparent);
    QPainter painter(&plane);
    // Replaces the sheet's pixels instead of blending with them; drawing also converts the
    // straight alpha input to the sheet's premultiplied format.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(half, half, input);
    painter.end();
    const auto pass = [&](const QImage& source, bool along) {
        QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                double channels[4] = {0, 0, 0, 0};
                for (int k = -half; k <= half; ++k) {
                    const int sx = along ? x + k : x;
                    const int sy = along ? y : y + k;
                    // A tap outside the plane adds nothing, yet its weight remains part of sum, so
                    // the outside counts as transparent and the borders fade. Dividing by the
                    // weights inside alone would keep them opaque.
                    if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) {
                        continue;
                    }
                    // Reads the stored premultiplied values, so a clear pixel adds no colour to
                    // its neighbours.
                    const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                    const double w = kernel[size_t(k + half)] / sum;
                    channels[0] += w * qRed(p);
                    channels[1] += w * qGreen(p);
                    channels[2] += w * qBlue(p);
                    channels[3] += w * qAlpha(p);
                }
                // Rounded to the nearest level, then held to a byte's range before packing.
                const auto level = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
                reinterpret_cast<QRgb*>(target.scanLine(y))[x] =
                    qRgba(level(channels[0]), level(channels[1]), level(channels[2]), level(channels[3]));
            }
        }
        return target;
    };
    // Along the rows first, then down the columns of that result, which already has whole levels.
    return pass(pass(plane, true), false);
}

// 47 × 36 (an odd width, so that rows end part way through a group of pixels), straight
// alpha: hard colour edges reaching the borders, a half-transparent band, a clear hole and a
// checkerboard of single pixels.
QImage edgesImage() {
    // The filter pads both sides equally, so the width stays odd: radius 2.5 makes it 47 + 16 =
    // 63, which is 15 groups of four and 3 single pixels.
    QImage image(47, 36, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = x < 20 ? qRgba(200, 30, 10, 255) : qRgba(10, 90, 250, 255);
            // The bands are tested from the bottom up: rows 24 … 35 are the checkerboard, 16 … 23
            // the half-transparent band, and the clear hole, columns 30 … 37 of rows 4 … 11, lies
            // in the opaque part above.
            if (y >= 24) {
                pixel = (x + y) % 2 ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255);
            } else if (y >= 16) {
                // Full green at alpha 96 premultiplies to exactly 96, so green equals alpha here,
                // the tightest case for the check that no colour exceeds its alpha.
                pixel = qRgba(qRed(pixel), 255, qBlue(pixel), 96);
            } else if (x >= 30 && x < 38 && y >= 4 && y < 12) {
                pixel = qRgba(0, 0, 0, 0);
            }
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

// Compares the levels as stored, over the size of a; b must be at least as large.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                largest = std::max(largest, std::abs(d));
            }
        }
    }
    return largest;
}

} // namespace

TEST(GaussianBlur, MatchesThePlainBlurOverTheWholeWidenedExtent) {
    struct Case {
        double radius;
        int tolerance; // in levels of a channel
    };
    // Exact up to a radius of 8, rounding apart; wider on a shrunk copy, within two levels.
    for (const Case c : {Case{0.5, 1}, Case{2.5, 1}, Case{8, 1}, Case{10, 2}, Case{30, 2}}) {
        SCOPED_TRACE(c.radius);
        const QImage input = edgesImage();
        const auto blur = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
        // An extent away from the origin shows that the output is placed relative to its input.
        blur->setValue(QVariant::fromValue(CIImage(input, QRectF(5, -3, 47, 36))), kCIInputImageKey);
        blur->setValue(c.radius, kCIInputRadiusKey);
        const std::optional<CIImage> output = blur->outputImage();
        ASSERT_TRUE(output.has_value());

        const QImage expected = referenceBlur(input, c.radius);
        const int spill = int(std::ceil(c.radius * 3));
        // For radius 2.5 the spill is 8, which gives (-3, -11) and 63 × 52.
        EXPECT_EQ(output->extent(), QRectF(5 - spill, -3 - spill, 47 + 2 * spill, 36 + 2 * spill));
        // Has to hold before largestDifference, which reads both images at the same coordinates.
        ASSERT_EQ(output->pixels().size(), expected.size());
        EXPECT_EQ(output->pixels().format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(largestDifference(output->pixels(), expected), c.tolerance);

        // Still premultiplied: no colour above its alpha.
        const QImage& pixels = output->pixels();
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                // pixel() returns this format's stored values without dividing by alpha, which is
                // what the comparison needs.
                const QRgb p = pixels.pixel(x, y);
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p)) << x << "," << y;
            }
        }
    }
}

TEST(GaussianBlur, ARadiusOfZeroGivesTheImageUnchanged) {
    const QImage input = edgesImage();
    const auto blur = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    blur->setValue(QVariant::fromValue(CIImage(input)), kCIInputImageKey);
    blur->setValue(0.0, kCIInputRadiusKey);
    const std::optional<CIImage> output = blur->outputImage();
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->extent(), QRectF(0, 0, 47, 36));
    // Equal because such a small radius returns the image before any conversion, still in its
    // straight alpha format.
    EXPECT_EQ(output->pixels(), input);
}

TEST(GaussianBlur, RadiiBeyondTheLargestAreHeldToIt) {
    QImage input(3, 2, QImage::Format_ARGB32_Premultiplied);
    input.fill(Qt::white);
    const auto blur = CIFilter::filterWithName(QStringLiteral("CIGaussianBlur"));
    blur->setValue(QVariant::fromValue(CIImage(input)), kCIInputImageKey);
    // Finite, so it is not refused but cut to 100. The spill is then 300 on each side, and the 3 ×
    // 2 input grows to 603 × 602.
    blur->setValue(1e9, kCIInputRadiusKey);
    const std::optional<CIImage> output = blur->outputImage();
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->extent(), QRectF(-300, -300, 603, 602));
}
