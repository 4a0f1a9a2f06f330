#pragma once

#include <Platform/Image.h>

#include <QColor>
#include <QSizeF>

#include <optional>

namespace Platform {

/// The stroke weights of symbol images, lightest to heaviest.
enum class UIImageSymbolWeight { unspecified, ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

/// The sizes of a symbol relative to its point size.
enum class UIImageSymbolScale { unspecified, small, medium, large };

/// How symbol images are drawn: a point size (the symbol's height in points at the medium
/// scale), a weight and a scale. Unset parts keep the image's own size, the regular weight
/// and the medium scale. Other images ignore it.
struct UIImageSymbolConfiguration {
    std::optional<double> pointSize;
    UIImageSymbolWeight weight = UIImageSymbolWeight::unspecified;
    UIImageSymbolScale scale = UIImageSymbolScale::unspecified;

    /// The configuration with the parts `other` sets taken from `other`.
    UIImageSymbolConfiguration applying(const UIImageSymbolConfiguration& other) const;
    bool operator==(const UIImageSymbolConfiguration&) const = default;
};

/// The height factor of a scale: small 0.8, medium (and unspecified) 1, large 1.3.
double symbolScaleFactor(UIImageSymbolScale scale);

/// The size in points at which a symbol image of `imageSize` is drawn: its height becomes the
/// point size times the scale factor, its width follows the aspect ratio. Without a point
/// size the image's own size times the scale factor.
QSizeF symbolSize(QSizeF imageSize, const UIImageSymbolConfiguration& configuration);

/// The symbol's pixels at `pixelSize` in the configuration's weight: heavier weights widen
/// the glyph's shape, lighter ones narrow it, by a hundredth of its height per step from the
/// regular weight (at least one pixel for a step that changes anything).
QImage symbolPixels(const Image& image, QSize pixelSize, UIImageSymbolWeight weight);

} // namespace Platform
