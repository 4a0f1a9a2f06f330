#pragma once

#include <QColor>
#include <QString>

namespace zEREZed {

/// A colour from "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (alpha last). Bad text gives
/// opaque black and one line on standard output ("Invalid RGB string, missing '#' as
/// prefix", "Scan hex error", or the character-count message). Any thread.
QColor colorFromRGBA(const QString& rgba);

/// "#RRGGBB" (or "#RRGGBBAA"), upper-case, each component × 255 truncated.
QString hexString(const QColor& color, bool includeAlpha);

/// The same hue and alpha with saturation 0.3 and brightness 1.0.
QColor highlightColor(const QColor& color);

} // namespace zEREZed
