#include "GaussianBlurFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform::detail {

namespace {

// The largest radius honoured: a blur wider than this costs more than it shows.
constexpr double maximumRadius = 100.0;

std::vector<float> gaussianKernel(double sigma) {
    const int half = int(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(2 * half + 1));
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
        kernel[size_t(i + half)] = float(weight);
        sum += weight;
    }
    for (float& weight : kernel) {
        weight = float(weight / sum);
    }
    return kernel;
}

// One pass of the separable blur over premultiplied ARGB, along rows (horizontal) or columns.
QImage blurPass(const QImage& source, const std::vector<float>& kernel, bool horizontal) {
    const int half = int(kernel.size() / 2);
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float channels[4] = {0, 0, 0, 0};
            for (int k = -half; k <= half; ++k) {
                const int sx = horizontal ? x + k : x;
                const int sy = horizontal ? y : y + k;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    continue; // outside the image is transparent
                }
                const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                const float weight = kernel[size_t(k + half)];
                channels[0] += weight * float(qAlpha(pixel));
                channels[1] += weight * float(qRed(pixel));
                channels[2] += weight * float(qGreen(pixel));
                channels[3] += weight * float(qBlue(pixel));
            }
            const auto clamp = [](float v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
            out[x] = qRgba(clamp(channels[1]), clamp(channels[2]), clamp(channels[3]), clamp(channels[0]));
        }
    }
    return target;
}

} // namespace

GaussianBlurFilter::GaussianBlurFilter() : CIFilter(QStringLiteral("CIGaussianBlur")) {
    m_inputs.insert(kCIInputRadiusKey, 10.0);
}

std::optional<CIImage> GaussianBlurFilter::makeOutput() const {
    const QVariant input = m_inputs.value(kCIInputImageKey);
    if (!input.canConvert<CIImage>() || input.metaType() != QMetaType::fromType<CIImage>()) {
        return std::nullopt;
    }
    const CIImage image = input.value<CIImage>();
    bool isNumber = false;
    const double radius = m_inputs.value(kCIInputRadiusKey).toDouble(&isNumber);
    if (image.isNull() || !isNumber || !std::isfinite(radius) || radius < 0) {
        return std::nullopt;
    }
    const double sigma = std::min(radius, maximumRadius);
    if (sigma < 0.01) {
        return image;
    }
    const int spill = int(std::ceil(sigma * 3));
    QImage padded(image.pixels().width() + 2 * spill, image.pixels().height() + 2 * spill,
                  QImage::Format_ARGB32_Premultiplied);
    if (padded.isNull()) {
        return std::nullopt;
    }
    padded.fill(Qt::transparent);
    const QImage source = image.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        std::copy_n(reinterpret_cast<const QRgb*>(source.constScanLine(y)), source.width(),
                    reinterpret_cast<QRgb*>(padded.scanLine(y + spill)) + spill);
    }
    const std::vector<float> kernel = gaussianKernel(sigma);
    const QImage blurred = blurPass(blurPass(padded, kernel, true), kernel, false);
    return CIImage(blurred, image.extent().adjusted(-spill, -spill, spill, spill));
}

} // namespace Platform::detail
