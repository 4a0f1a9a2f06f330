#pragma once

#include <Platform/Image.h>

#include <optional>

namespace Platform {

/// The platform's preparation of an image for display: its pixels in the format the screen
/// draws without conversion (premultiplied ARGB32 with alpha, RGB32 without), every frame of
/// an animated image included; scale and durations kept. Nothing when the image has no
/// bitmap or the pixels cannot be allocated. Any thread; never throws.
std::optional<Image> preparedForDisplay(const Image& image);

} // namespace Platform
