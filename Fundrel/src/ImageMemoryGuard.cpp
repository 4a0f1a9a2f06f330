#include <Fundrel/ImageMemoryGuard.h>

#include "detail/ImageMemoryGuard.h"

#include <Platform/ProcessInfo.h>

#include <cmath>
#include <limits>

namespace Fundrel {

namespace {

constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

} // namespace

namespace detail {

void checkEstimateFits(quint64 estimate, std::optional<quint64> availableMemory)
{
    // Threshold: 1.5 times the estimate. One at or beyond 2^63 bytes exceeds any memory a
    // process can have, so such an image never fits, even where the system gives no figure.
    const double threshold = std::trunc(double(estimate) * 1.5);
    if (threshold >= twoTo63)
        throw ImageMemoryError(estimate, availableMemory.value_or(0));
    // No figure lets the image pass; a known figure, 0 (none left) included, is compared.
    if (!availableMemory || *availableMemory > quint64(threshold))
        return;
    throw ImageMemoryError(estimate, *availableMemory);
}

} // namespace detail

quint64 estimatedImageSize(QSizeF size, double scale)
{
    const double pixels = std::ceil((size.width() * scale) * (size.height() * scale));
    if (std::isnan(pixels))
        return std::numeric_limits<quint64>::max();
    if (pixels <= 0)
        return 0;
    const double bytes = pixels * 4;
    if (bytes >= twoTo64)
        return std::numeric_limits<quint64>::max();
    return quint64(bytes);
}

quint64 estimatedSizeInBytes(const Platform::Image& image)
{
    return estimatedImageSize(image.size(), image.scale());
}

void checkImageFitsInMemory(QSizeF size, double scale)
{
    detail::checkEstimateFits(estimatedImageSize(size, scale), Platform::ProcessInfo::availableMemory());
}

bool imageFitsInMemory(QSizeF size, double scale)
{
    try {
        checkImageFitsInMemory(size, scale);
        return true;
    } catch (const ImageMemoryError&) {
        return false;
    }
}

void checkFitsInMemory(const Platform::Image& image)
{
    checkImageFitsInMemory(image.size(), image.scale());
}

bool fitsInMemory(const Platform::Image& image)
{
    return imageFitsInMemory(image.size(), image.scale());
}

} // namespace Fundrel
