#pragma once

#include <ComicPageExtraction/UIImageDecoding.h>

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

/// The fitting size to read a still picture of `size` pixels with, decided from its header
/// before anything is decoded: `fittingSize` itself (empty: the whole picture) when the bitmap
/// that read gives (`reducedSize(fittingSize)`) passes the memory guard together with the
/// `heldBytes` its decoder holds meanwhile; else the largest of the picture's sides halved
/// again and again whose read does. Throws the guard's `Fundrel::ImageMemoryError` for the
/// read asked for when no read the decoder can make fits (a decoder that reads whole answers
/// `size` whatever it is asked).
QSize fittingSizeWithinMemory(QSize size, QSize fittingSize, qint64 heldBytes,
                              const std::function<QSize(QSize)>& reducedSize);

/// WebP through libwebp, guarded: an animation whole, or with `DecodedFrames::first` its
/// first frame alone as a still image (then neither its frame count is read nor its other
/// frames guarded). A still picture (not an animation) is read scaled by libwebp as it
/// decodes, to cover `fittingSize`, or smaller as the memory left asks
/// (`fittingSizeWithinMemory`); it then keeps its full size in points. Throws
/// `unableToDecodeWebP` or the memory error.
Platform::Image decodeWebP(const QByteArray& data, DecodedFrames frames = DecodedFrames::all,
                           QSize fittingSize = QSize());

/// AVIF through libavif when its size reader accepts the data, guarded; nothing when it does
/// not. Throws `invalidData` when the image then fails to decode, or the memory error.
std::optional<Platform::Image> decodeAVIF(const QByteArray& data);

/// The platform's preparation for display (a seam for tests).
using ImagePreparation = std::function<std::optional<Platform::Image>(const Platform::Image&)>;
std::optional<Platform::Image> preparedForDisplay(const Platform::Image& image);

/// `decodedImage(image)` with the given preparation. An animated image is guarded on all
/// its frames.
Platform::Async<Platform::Image> decodedImage(Platform::Image image, ImagePreparation prepare);

/// `decodedImage(image, prepare)` done at once on the calling thread, the redraw included:
/// the same guard, ways and errors, without a task or a suspension.
Platform::Image decodedFrame(const Platform::Image& image, const ImagePreparation& prepare);

/// Every frame of the source decoded with its delay, one after the other in a loop (the
/// stack stays as deep whatever the frame count); frames without a bitmap are skipped.
/// The frames together are guarded first (the memory error), and refused beyond
/// `ImageSource::maximumPixelCount` (`unableToDecodeAnimatedImage`); so is an animation whose
/// frames turn out larger, together, than the frames guarded. Throws the first failing
/// frame's error, or `unableToDecodeAnimatedImage` when no frame is left.
Platform::Async<Platform::Image> decodedAnimation(std::shared_ptr<Platform::ImageSource> source);

/// The image of a described source (steps 3 and 4 above): with `DecodedFrames::all` and
/// several frames the animation, else (or when the animation fails) the first frame as a
/// still image, read reduced for a non-empty `fittingSize`, or further as the memory left asks
/// (`stillImage`, counting `heldBytes` beside the bitmap). With `DecodedFrames::first` no other frame is read nor counted. No
/// source: `invalidData`.
Platform::Async<Platform::Image> decodedSourceImage(std::shared_ptr<Platform::ImageSource> source, QSize fittingSize,
                                                    DecodedFrames frames, qint64 heldBytes = 0);

/// The first frame of the source as a still image, on the calling thread: read as
/// `fittingSizeWithinMemory` decides, then prepared (`preparedPicture`). Throws the memory
/// error, or `invalidData` when the frame cannot be read.
Platform::Image stillImage(Platform::ImageSource& source, QSize fittingSize, qint64 heldBytes);

/// A bitmap just decoded, of a picture of `pictureSize` pixels, prepared for display where it
/// lies (not copied where Qt converts in place) and not guarded again: its memory was counted
/// from the header. A reduced bitmap keeps the picture's size in points. When the conversion
/// fails, `decodedFrame` with the platform's preparation.
Platform::Image preparedPicture(QImage pixels, QSize pictureSize);

/// Bytes a read of the data holds besides its bitmap whatever its size: a JPEG's coefficients
/// when it is stored in several scans; 0 for any other data.
qint64 heldBytesOfRead(const QByteArray& data);

} // namespace ComicPageExtraction::detail
