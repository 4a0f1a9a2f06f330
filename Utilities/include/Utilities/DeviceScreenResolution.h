#pragma once

#include <QSizeF>

namespace Utilities {

/// A screen size in points with its scale. An immutable value.
struct DeviceScreenResolution {
    QSizeF size;
    double scale = 1;

    /// The size in pixels: `size` itself at scale 1, else both sides times `scale`.
    QSizeF scaledSize() const { return scale == 1 ? size : size * scale; }
};

} // namespace Utilities
