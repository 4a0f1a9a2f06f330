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
/// like the cover's last path component, else the picture of a local cover file, else the
/// placeholder resource "cover_placeholder". Cover references are outside input: a resource
/// name must be a plain file name, only local files are read (a remote cover gives the
/// placeholder here), and files are bounded in bytes and pixels by the image loader. Always
/// gives an image (a blank one of the family's side if even the placeholder is missing).
Platform::Image coverImage(const WidgetShared::ComicWidgetInfo& comic, Platform::Widget::WidgetFamily family);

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
