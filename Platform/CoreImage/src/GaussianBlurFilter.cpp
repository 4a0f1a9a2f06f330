/*
 * Runs the Gaussian blur as a filter: it checks the inputs, copies the image onto a larger
 * transparent sheet, blurs that sheet in place and returns it with the extent widened to match.
 */
#include "GaussianBlurFilter.h"

#include "SeparableBlur.h"

#include <Platform/detail/GaussianBlurPlan.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace Platform::detail {

GaussianBlurFilter::GaussianBlurFilter() : CIFilter(QStringLiteral("CIGaussianBlur")) {
    m_inputs.insert(kCIInputRadiusKey, 10.0);
}

std::optional<CIImage> GaussianBlurFilter::makeOutput() const {
    const QVariant input = m_inputs.value(kCIInputImageKey);
    // Only a variant holding exactly a CIImage passes; an input never set is an invalid variant
    // and stops here too.
    if (!input.canConvert<CIImage>() || input.metaType() != QMetaType::fromType<CIImage>()) {
        return std::nullopt;
    }
    const CIImage image = input.value<CIImage>();
    bool isNumber = false;
    const double radius = m_inputs.value(kCIInputRadiusKey).toDouble(&isNumber);
    // isfinite is what catches NaN, for which radius < 0 is false.
    if (image.isNull() || !isNumber || !std::isfinite(radius) || radius < 0) {
        return std::nullopt;
    }
    const double sigma = std::min(radius, maximumBlurRadius);
    // Returns the input itself, neither widened nor converted. It also keeps a sigma of zero away
    // from the kernel, which divides by sigma squared.
    if (sigma < 0.01) {
        return image;
    }
    // Taken from the limited sigma, so it is at most 300; a radius of 2.5 gives 8.
    const int spill = blurSpread(sigma);
    QImage padded(image.pixels().width() + 2 * spill, image.pixels().height() + 2 * spill,
                  QImage::Format_ARGB32_Premultiplied);
    if (padded.isNull()) {
        return std::nullopt;
    }
    padded.fill(Qt::transparent);
    // The rows are copied as raw pixels, so the formats have to match first.
    const QImage source = image.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        std::copy_n(reinterpret_cast<const QRgb*>(source.constScanLine(y)), source.width(),
                    reinterpret_cast<QRgb*>(padded.scanLine(y + spill)) + spill);
    }
    // A QImage that cannot be allocated is null, but the blur's work buffers throw; both end as no
    // output.
    try {
        blurPremultiplied(padded, sigma);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return CIImage(padded, image.extent().adjusted(-spill, -spill, spill, spill));
}

} // namespace Platform::detail
