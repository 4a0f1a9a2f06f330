/*
 * Runs one image through the caller's filter and renders the output over the input's own extent,
 * so a blur that spreads past the edges does not enlarge the picture.
 */
#include <ComicPageGeneration/CIFilterFilteredImage.h>

namespace ComicPageGeneration {

std::optional<QImage> filteredImage(Platform::CIFilter& filter, const QImage& cgImage) {
    const Platform::CIImage input(cgImage);
    const Platform::CIContext context;
    filter.setValue(QVariant::fromValue(input), Platform::kCIInputImageKey);
    const QVariant output = filter.valueForKey(Platform::kCIOutputImageKey);
    // A filter without a usable output gives none.
    if (!output.isValid() || output.metaType() != QMetaType::fromType<Platform::CIImage>()) {
        return std::nullopt;
    }
    return context.createCGImage(output.value<Platform::CIImage>(), input.extent());
}

} // namespace ComicPageGeneration
