#pragma once

#include <Platform/Image.h>

#include <QPainter>
#include <QSizeF>

#include <functional>

// The image renderer of the drawing functions: a transparent canvas of a size in points at
// a scale, drawn in points.
namespace Fundrel::detail {

/// The scale of the main screen (pixels per point); 1 without a screen.
double screenScale();

/// An image of `size` points at `scale` on which `draw` has painted, in points. A null
/// image when the canvas has no pixels or its bitmap would not fit in memory.
Platform::Image render(QSizeF size, double scale, const std::function<void(QPainter&)>& draw);

} // namespace Fundrel::detail
