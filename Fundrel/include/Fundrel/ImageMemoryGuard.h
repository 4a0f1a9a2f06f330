#pragma once

#include <Fundrel/ImageMemoryError.h>

#include <Platform/Image.h>

#include <QSizeF>

// Whether an image's bitmap fits in the memory the process may still use, decided before
// it is decoded, drawn or shrunk. An image passes only when the memory left exceeds one and
// a half times its estimate, strictly; where the system gives no figure, every image
// passes, except one whose threshold reaches 2^63 bytes, which never fits. A few floating-point operations and one read of the memory figure: cheap enough
// before every decode. Any thread.
namespace Fundrel {

/// Bytes of the bitmap of an image of `size` points at `scale`: 4 per pixel, the pixel
/// count rounded up. A pixel count that is not a number, or an estimate beyond 64 bits,
/// gives the largest 64-bit value; a negative count gives 0.
quint64 estimatedImageSize(QSizeF size, double scale);

/// The estimate for the image's own size and scale.
quint64 estimatedSizeInBytes(const Platform::Image& image);

/// Throws `ImageMemoryError` (with the estimate and the figure compared with it) when an
/// image of `size` points at `scale` does not fit.
void checkImageFitsInMemory(QSizeF size, double scale);

/// As `checkImageFitsInMemory`, answering instead of throwing.
bool imageFitsInMemory(QSizeF size, double scale);

/// Throws `ImageMemoryError` when the image does not fit.
void checkFitsInMemory(const Platform::Image& image);

bool fitsInMemory(const Platform::Image& image);

} // namespace Fundrel
