#pragma once

#include <Platform/CIFilter.h>

#include <QImage>

#include <optional>

namespace ComicPageGeneration {

/// Applies `filter` to a bitmap: the bitmap becomes the filter's input image, the output is
/// rendered through a new context, cropped to the input's extent (a blur widens its output).
/// None when the filter gives no output image or the context cannot render it. Any thread;
/// the filter must not be used by another thread meanwhile.
std::optional<QImage> filteredImage(Platform::CIFilter& filter, const QImage& cgImage);

} // namespace ComicPageGeneration
