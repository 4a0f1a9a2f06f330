#pragma once

#include <QRectF>

namespace poppler {
class page;
}

namespace Fundrel {

/// The boxes of a PDF page.
enum class PDFDisplayBox { mediaBox, cropBox, bleedBox, trimBox, artBox };

/// The bounds as shown after a page rotation of `rotation` degrees: at exactly 90 or 270
/// the width and height change places (the origin stays); any other value leaves them.
QRectF rotatedBounds(const QRectF& bounds, int rotation);

/// The page's bounds for the box (in PDF points, as the file states the box) as shown
/// after the page's rotation. Any thread that owns the page.
QRectF rotatedBounds(const poppler::page& page, PDFDisplayBox box);

} // namespace Fundrel
