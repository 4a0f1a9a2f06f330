#pragma once

#include <Platform/Image.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace zEREZed::detail {

/// Decodes image bytes after checking the dimensions their header states; absent when the
/// bytes are no image, the picture is too large to decode safely, or it is a JPEG of more
/// scans than any decoder of the system reads (`Platform::ImageSource::maximumScanCount`).
std::optional<Platform::Image> decodeImage(const QByteArray& bytes);

} // namespace zEREZed::detail
