#pragma once

#include <ComicPageGeneration/ThumbnailType.h>

#include <FileSystem/Path.h>
#include <Platform/CIFilter.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Image.h>

#include <QByteArray>

#include <memory>
#include <optional>

namespace ComicPageGeneration {

/// Makes thumbnails: the image scaled so that its longer side is the type's box size
/// (small images are enlarged), optionally blurred. Stateless; the operations run on the
/// cooperative pool and resume on the caller's executor.
///
/// Failures: `ImageThumbnailGeneratorError` (`unableToReadImageData`, `unableToGetImageFromData`,
/// `unableToGenerateImageFromContext` for an image without pixels or area), or
/// `Fundrel::ImageMemoryError` when the data's picture or the thumbnail would not fit in memory.
class ImageThumbnailGenerator {
public:
    ImageThumbnailGenerator() = default;
    virtual ~ImageThumbnailGenerator() = default;

    /// The thumbnail of the image file at `path` (read whole, then decoded).
    Platform::Async<Platform::Image> thumbnailFromImage(CoreFileSystem::Path at, ThumbnailType thumbnailType) const;
    /// The thumbnail of encoded image data.
    Platform::Async<Platform::Image> thumbnailFromImage(QByteArray data, ThumbnailType thumbnailType) const;
    /// The thumbnail of an image.
    Platform::Async<Platform::Image> thumbnail(Platform::Image from, ThumbnailType thumbnailType) const;

    /// The core: `from`'s size in points fitted into a square of `boxSize` (the other side
    /// rounded, halves away from zero) as a bitmap of scale 1, then `filter` applied to it
    /// over the thumbnail's own extent when given; when the filter gives nothing the plain
    /// thumbnail comes back. The filter must not be used elsewhere meanwhile.
    static Platform::Async<Platform::Image> thumbnail(Platform::Image from, std::shared_ptr<Platform::CIFilter> filter,
                                                      double boxSize);

    /// The still image that encoded data hold, decoded after the memory guard has checked the
    /// size its header declares; none for data no decoder reads. Throws
    /// `Fundrel::ImageMemoryError`. Caller's thread.
    static std::optional<Platform::Image> imageFromData(const QByteArray& data);
};

} // namespace ComicPageGeneration
