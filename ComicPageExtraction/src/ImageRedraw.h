#pragma once

#include <Platform/Image.h>

namespace ComicPageExtraction::detail {

/// Draws the image's bitmap into a new opaque RGB bitmap of the same pixel size (the first
/// byte of each pixel unused) and returns it at scale 1: the way of decoding that does not
/// depend on the platform's preparation. Throws `UIImageDecodingError` (`unableToGetCGImage`,
/// `unableToCreateCGContext`, `unableToDrawImageFromContext`). Any thread.
Platform::Image redrawnOpaque(const Platform::Image& image);

} // namespace ComicPageExtraction::detail
