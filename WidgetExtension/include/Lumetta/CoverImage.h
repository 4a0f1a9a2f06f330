#pragma once

#include <Platform/Image.h>
#include <Platform/Views/Style.h>
#include <Platform/Widget/Widget.h>
#include <WidgetShared/ComicWidgetInfo.h>

#include <QColor>
#include <QSizeF>

#include <chrono>
#include <functional>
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
/// limit: the placeholder), and a large picture is decoded at the size it is drawn. The
/// decode runs on a thread of its own and is waited for no longer than `coverDecodeBound`.
/// Blocks its caller meanwhile (so call it outside the runtime's pool, as views are laid out).
/// Always gives an image (a blank one of the family's side if even the placeholder is missing).
Platform::Image coverImage(const WidgetShared::ComicWidgetInfo& comic, Platform::Widget::WidgetFamily family);

/// How long `coverImage` waits for a cover's decode, on `Platform::Clock`. Past it the cover
/// is the placeholder, and stays so for the same bytes while the process lives: they are not
/// decoded again, so a widget that draws a cover several times, in every family, waits once.
/// The decoders cannot be stopped midway: a decode given up ends on its own thread, unused.
inline constexpr std::chrono::seconds coverDecodeBound{5};

/// What decodes a cover's bytes for `coverImage`: `decodeCover`, unless a test sets another
/// (an empty one puts `decodeCover` back). Any thread; a decode already begun keeps its own.
using CoverDecoder = std::function<std::optional<Platform::Image>(const QByteArray& bytes, double side, qint64 maxPixels)>;
void setCoverDecoder(CoverDecoder decoder);

/// The cover decodes that have not ended, those given up past `coverDecodeBound` included.
/// A host that ends while one runs ends without the process's exit handlers, which would tear
/// down what the decode is still using. Any thread.
int runningCoverDecodes();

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
