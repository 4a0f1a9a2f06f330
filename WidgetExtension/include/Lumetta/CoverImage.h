#pragma once

#include <Platform/Image.h>
#include <Platform/Views/Style.h>
#include <Platform/Widget/Widget.h>
#include <WidgetShared/ComicWidgetInfo.h>

#include <QColor>
#include <QSizeF>

#include <optional>

namespace Lumetta {

/// The side in points a cover is loaded for, per family (250 for any family not listed).
double coverSide(Platform::Widget::WidgetFamily family);

/// The cover of a comic, redrawn for the family: an image resource of the extension named
/// like the cover's last path component, else the picture read from the cover's file or
/// http(s) URL, else the placeholder resource "cover_placeholder". Cover references are
/// outside input: a name is only compared with the bundle's own image names; a read takes at
/// most the image loader's byte limit (a network read also ends at the read timeout); the
/// announced dimensions are checked before decoding (none, zero area or beyond the pixel
/// limit: the placeholder), and a large picture is decoded at the size it is drawn. Runs on
/// the caller's thread. Always gives an image (a blank one of the family's side if even the
/// placeholder is missing).
Platform::Image coverImage(const WidgetShared::ComicWidgetInfo& comic, Platform::Widget::WidgetFamily family);

/// Decodes cover bytes no larger than they are drawn for `side`: the dimensions the header
/// announces are checked first (none or zero area: nothing), and a picture larger than three
/// times the side's square is read small through the system's one reduced-size read
/// (`Platform::ImageSource::reducedFrame`, which keeps the colours of every PNG colour type)
/// and brought to that area. No decode allocates more than `maxPixels`: a larger JPEG or PNG
/// is read reduced as it is read (`Platform::Views::ImageLoader::readReduced`) when that read
/// holds and inflates no more bytes than `maxPixels` pixels take; any other picture that
/// large gives nothing.
std::optional<Platform::Image> decodeCover(const QByteArray& bytes, double side, qint64 maxPixels);

/// How long a network cover read may take before the placeholder is used (10 s by default).
void setCoverReadTimeout(int milliseconds);

/// The image redrawn, opaque, to an area three times the target's, with its proportions.
Platform::Image scaledToTargetSize(const Platform::Image& image, QSizeF target);

/// The image's average colour; none for an empty image.
std::optional<QColor> averageColor(const Platform::Image& image);
/// Relative luminance of a colour (0 to 1), alpha ignored.
double relativeLuminance(const QColor& color);
/// The text colour that stands out on the image: black when its average colour's luminance
/// is above 0.5, white otherwise (0.5 included), the primary style when there is no average.
Platform::Views::ShapeStyle contrastingTextColor(const Platform::Image& image);

/// The whole percentage of a progress (progress × 100, rounded half away from zero), or none
/// for a progress that is not finite or whose percentage does not fit 64 bits: such a value
/// never reaches an integer conversion.
std::optional<qint64> progressPercent(double progress);

} // namespace Lumetta
