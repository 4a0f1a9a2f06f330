#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>
#include <Platform/ImageSource.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace ComicPageExtraction::detail {

// The steps of page-image decoding, each testable on its own.

/// The memory guard on a size read from a header: `frameCount` frames of `pixelSize` pixels
/// at scale 1. Throws `Fundrel::ImageMemoryError`.
void guardPixels(QSize pixelSize, qint64 frameCount = 1);

/// WebP through libwebp, guarded. Throws `unableToDecodeWebP` or the memory error.
Platform::Image decodeWebP(const QByteArray& data);

/// AVIF through libavif when its size reader accepts the data, guarded; nothing when it does
/// not. Throws `invalidData` when the image then fails to decode, or the memory error.
std::optional<Platform::Image> decodeAVIF(const QByteArray& data);

/// The platform's preparation for display (a seam for tests).
using ImagePreparation = std::function<std::optional<Platform::Image>(const Platform::Image&)>;
std::optional<Platform::Image> preparedForDisplay(const Platform::Image& image);

/// `decodedImage(image)` with the given preparation.
Platform::Async<Platform::Image> decodedImage(Platform::Image image, ImagePreparation prepare);

/// Every frame of the source decoded with its delay; frames without a bitmap are skipped.
/// The frames together are guarded first (the memory error), and refused beyond
/// `ImageSource::maximumPixelCount` (`unableToDecodeAnimatedImage`). Throws the first
/// frame's error, or `unableToDecodeAnimatedImage` when no frame is left.
Platform::Async<Platform::Image> decodedAnimation(std::shared_ptr<Platform::ImageSource> source);

} // namespace ComicPageExtraction::detail
