#pragma once

#include <Platform/Bundle.h>
#include <Platform/Image.h>

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Functions that draw new images: scaled, resized, cropped, rotated and tinted copies,
// filled and emoji pictures, the average colour, and an image file of the screen's scale.
// Sizes are in points. "The screen's scale" is the main screen's pixels per point (1
// without a screen). A function that must always give an image gives a null image when the
// result would have no pixels or would not fit in memory. Any thread; each call draws into
// a canvas of its own.
namespace Fundrel {

/// The image's size in pixels (points times scale).
QSizeF scaledSize(const Platform::Image& image);

/// Wider than high, in points; a square is not landscape.
bool isLandscape(const Platform::Image& image);

/// The image at `by` times its pixel size, each side rounded up, at scale 1; the image
/// itself when that equals its size in points.
Platform::Image scaled(const Platform::Image& image, double by);

/// The image with its longer side at the greater of optimizationSize's sides times
/// `scale`, in pixels at scale 1 (enlarging or shrinking); the image itself when its size
/// would not change.
Platform::Image optimized(const Platform::Image& image, QSizeF optimizationSize, double scale);

/// The image stretched to `newSize` points at the screen's scale, without keeping its
/// aspect ratio; it keeps the image's rendering mode.
Platform::Image imageWith(const Platform::Image& image, QSizeF newSize);

/// The part of the image inside `rect` (points) at scale 1: the rectangle in pixels is
/// widened to whole pixels and cut to the image. No image when nothing of it lies inside.
std::optional<Platform::Image> subImageIn(const Platform::Image& image, QRectF rect);

/// The image turned by the angle about its centre (clockwise for a positive angle), on a
/// canvas the size of the turned bounds, rounded down, at the screen's scale.
Platform::Image rotate(const Platform::Image& image, float radians);

/// A rectangle of `size` points filled with the colour, at the screen's scale; no image
/// when the size has no pixels or does not fit in memory.
std::optional<Platform::Image> with(const QColor& color, QSizeF size);

/// The text drawn on a white square of `size` points with the system font of that point
/// size, at the screen's scale; no image when the square has no pixels or does not fit.
std::optional<Platform::Image> with(const QString& emoji, double size);

/// The image's shape (its alpha) filled with `with`, over `backgroundColor` when given,
/// at the screen's scale: a template copy of the image drawn in the colour, whatever the
/// image's own rendering mode. The result has the automatic mode.
std::optional<Platform::Image> tint(const Platform::Image& image, const QColor& with,
                                    const std::optional<QColor>& backgroundColor);

/// As above; the image itself when there is no tint colour.
std::optional<Platform::Image> tint(const Platform::Image& image, const std::optional<QColor>& with,
                                    const std::optional<QColor>& backgroundColor);

/// The mean of all pixels (premultiplied red, green, blue and alpha, each rounded to a
/// byte); no colour for an empty image.
std::optional<QColor> averageColor(const Platform::Image& image);

/// The image file "<fileName>@<n>x.<extension>" of the bundle for the highest n from the
/// screen's scale (cut to a whole number) down to 2, else "<fileName>.<extension>"; a file
/// name that holds "@" is asked for unchanged. The image's scale is that of its "@<n>x"
/// suffix. No image when no file is found, it cannot be read, or its size as the file
/// declares it would not fit in memory.
std::optional<Platform::Image> image(const QString& fileName, const QString& extension, const Platform::Bundle& bundle);

} // namespace Fundrel
