#pragma once

#include <Platform/Image.h>

#include <QColor>

#include <optional>

namespace zEREZed {

/// A single-colour silhouette of the image: `color` wherever the image is not transparent,
/// at the image's size and scale. Absent for a null image. Any thread.
std::optional<Platform::Image> tinted(const Platform::Image& image, const QColor& color);

} // namespace zEREZed
