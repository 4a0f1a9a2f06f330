#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QRectF>
#include <QSize>

#include <memory>
#include <optional>


namespace ComicPageGeneration::detail {

class PDFFile;

/// The sides, in pixels, beyond which a page bitmap is refused as absurd.
inline constexpr int maximumPageBitmapSide = 32768;

/// Draws page `index` of the document, whose rotated crop box is `rotatedBox` (points), in a
/// detached task: the render size comes from `ImageSizeLimitFilter` (on that actor), the
/// pixel scale from the main screen (1 without one), and the page is drawn on white, encoded
/// as JPEG at the highest quality and read back. None when the box is empty, not finite or
/// absurdly large, or when drawing or encoding fails. Cancelling the caller cancels the
/// render task; the drawing itself runs to its end.
///
/// With a `fittingSize` (pixels) that is smaller than the page bitmap, the page is drawn at
/// the reduced size that still covers the bitmap fitted within it, and answered without the
/// JPEG round trip. Either way the image's size in points is the render size exactly (the
/// rotated box's size when it fits in memory), fractions kept; its bitmap has the sides of
/// that size times the screen scale, rounded up.
Platform::Async<std::optional<Platform::Image>> renderPageImage(std::shared_ptr<const PDFFile> file, int index,
                                                                QRectF rotatedBox, QSize fittingSize = QSize());

} // namespace ComicPageGeneration::detail
