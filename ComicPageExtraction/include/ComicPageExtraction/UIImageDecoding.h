#pragma once

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QByteArray>
#include <QSize>

#include <optional>

namespace ComicPageExtraction {

// Decoding a page ahead of display, off the main actor, so that drawing it later costs
// nothing. These run on the cooperative pool and touch no shared state; cancelling the
// awaiting task cancels the tasks they start, but decoding that has begun runs to its end.
//
// Memory: every decoder is guarded by the image memory guard on the size its header
// declares, before it allocates (`Fundrel::ImageMemoryError`, passed on unchanged); an
// animation is guarded on all its frames together. A still picture too large for the memory
// left is read reduced where its decoder can (JPEG, PNG, WebP), and refused from its header
// where it cannot; a picture that fits is decoded once and counted once.

/// What a caller needs of an animated image: every frame with its delay (a reader's page), or
/// only the still picture a thumbnail or a cover shows, its first frame. A still picture
/// reads, decodes and guards that frame alone, however many follow it.
enum class DecodedFrames { all, first };

/// A fully decoded copy of an image in memory, prepared for display (scale and frames kept);
/// when preparation fails, an opaque redrawn bitmap at scale 1. Throws
/// `Fundrel::ImageMemoryError`, or `UIImageDecodingError::unableToDecode` with the errors of
/// both ways.
Platform::Async<Platform::Image> decodedImage(Platform::Image image);

/// Decodes encoded bytes, the decoder chosen by content: WebP through libwebp (animated WebP
/// keeps its frames and delays), AVIF through libavif, an animated image (GIF) frame by
/// frame, anything else through the platform's image decoders. With `DecodedFrames::first`
/// an animation gives its first frame as a still image. Throws
/// `UIImageDecodingError` (`unableToDecodeWebP` for WebP that libwebp cannot decode,
/// `invalidData` for data no decoder can) or `Fundrel::ImageMemoryError`.
///
/// With a `fittingSize` (pixels), asked only for a picture drawn small (a thumbnail), a still
/// image whose decoder reduces cheaply is decoded at a reduced size that still covers the
/// image fitted within that size: its size in points stays the full image's, its scale is
/// below 1. The memory guard works on the bitmap read, told from the header; a still image
/// whose read does not fit is read smaller still where its decoder can (with the same point
/// size), else refused with the memory error before it is decoded.
Platform::Async<Platform::Image> decodedImage(QByteArray data, QSize fittingSize = QSize(),
                                              DecodedFrames frames = DecodedFrames::all);

/// The still picture of the data (an animation's first frame alone) decoded on the calling
/// thread, as `decodedImage(data, fittingSize, DecodedFrames::first)` decodes it: the same
/// decoders, memory decision and errors, without a task or a suspension (for work that stays
/// on its actor while it decodes). Any thread.
Platform::Image decodedStillImage(const QByteArray& data, QSize fittingSize);

/// What a read of a still picture (an animation's first frame) gives, told from its header.
struct StillPictureRead {
    /// The picture's size in pixels.
    QSize pictureSize;
    /// The bitmap `decodedImage(data, fittingSize, DecodedFrames::first)` reads it into when the
    /// memory left allows: reduced to cover the fitting size where its decoder can (JPEG, PNG,
    /// a still WebP), else the picture's size.
    QSize readSize;
    /// Bytes its decoder holds beside that bitmap whatever the read's size (a progressive
    /// JPEG's coefficients, a lossless WebP's pixels).
    qint64 heldBytes = 0;
};

/// The read of the picture of `data` for `fittingSize` (empty: the whole picture), from its
/// header alone; nothing when no decoder that can read it small knows the data or its header
/// cannot be read (AVIF). Never throws. Any thread.
std::optional<StillPictureRead> stillPictureRead(const QByteArray& data, QSize fittingSize);

/// True when every decoder refuses the data from their header alone, at any size it would
/// read them: a JPEG of more than `Platform::ImageSource::maximumScanCount` scans, or a
/// picture of more than `Platform::ImageSource::maximumPixelCount` pixels. A caller that
/// falls back from a failed reduced read to another road tells by it a refusal, which the
/// other road must not undo (it would refuse it again, or decode it whole first), from a
/// picture the reduced read could not read. Reads the header only. Never throws. Any thread.
bool isRefusedFromHeader(const QByteArray& data);

/// Reads the page file and decodes it. Any failure, reading or decoding, is thrown as
/// `UIImageDecodingError::unableToReadData` with the path's absolute text and the cause;
/// with `deleteIfFailure` the file is removed first (a failed removal is ignored).
/// `fittingSize` and `frames` as for the data.
Platform::Async<Platform::Image> decodedImage(CoreFileSystem::Path contentsOfFile, bool deleteIfFailure,
                                              QSize fittingSize = QSize(), DecodedFrames frames = DecodedFrames::all);

} // namespace ComicPageExtraction
