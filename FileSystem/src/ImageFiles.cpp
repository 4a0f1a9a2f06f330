#include <FileSystem/ImageFiles.h>
#include <FileSystem/SecureFileManager.h>

#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/Files/FileData.h>
#include <Platform/ImageSource.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace CoreFileSystem {

using Platform::NSFileCoordinatorReadingOptions;
using Platform::NSFileCoordinatorWritingOptions;

namespace {

QByteArray encoded(const Platform::Image& image, const char* format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // JPEG has no alpha channel.
    const QImage source = QByteArray(format) == "jpeg" && image.image().hasAlphaChannel()
        ? image.image().convertToFormat(QImage::Format_RGB32) : image.image();
    return writer.write(source) ? data : QByteArray();
}

// The header is read first and guarded against the memory left, so that a file declaring
// a huge image is refused before its pixels are allocated; such a file gives no image.
std::optional<Platform::Image> decoded(const QByteArray& data)
{
    const std::unique_ptr<Platform::ImageSource> source = Platform::ImageSource::create(data);
    if (!source || !Fundrel::imageFitsInMemory(QSizeF(source->size()), 1.0))
        return std::nullopt;
    std::optional<Platform::ImageFrame> frame = source->frame(0);
    if (!frame || frame->image.isNull())
        return std::nullopt;
    return Platform::Image(std::move(frame->image));
}

/// Whether the item exists, then its content: none for a missing item; throws the read's error.
std::optional<QByteArray> existingContent(const Path& path)
{
    if (!SecureFileManager::default_().fileExists(path))
        return std::nullopt;
    return path.secureRead(NSFileCoordinatorReadingOptions::withoutChanges,
                           [&] { return Platform::readFile(path.absolutePath()); });
}

std::optional<Platform::Image> imageFrom(const Path& path)
{
    const auto content = existingContent(path);
    return content ? decoded(*content) : std::nullopt;
}

} // namespace

std::optional<Platform::Image> imageWithContentsOfFile(const Path& contentsOfFile)
{
    return contentsOfFile.secureRead(NSFileCoordinatorReadingOptions::withoutChanges, [&]() -> std::optional<Platform::Image> {
        try {
            return decoded(Platform::readFile(contentsOfFile.absolutePath()));
        } catch (const Platform::NSErrorException&) {
            return std::nullopt; // A file that cannot be read gives no image, as one that cannot be decoded.
        }
    });
}

void write(const Platform::Image& image, const Path& to)
{
    const QByteArray data = encoded(image, "jpeg", 50);
    if (data.isEmpty())
        throw UIImageDiskWriteError::invalidImageData();
    SecureFileManager::default_().createFolderAtPathIfNeeded(to.deletingLastPathComponent());
    const bool written = to.secureWrite(NSFileCoordinatorWritingOptions::forReplacing, [&] {
        try {
            Platform::writeFileAtomically(to.absolutePath(), data);
            return true;
        } catch (const Platform::NSErrorException&) {
            return false; // Reported below as the thumbnail write's own error.
        }
    });
    if (!written)
        throw UIImageDiskWriteError::unableToWriteThumbnailToDisk(to.absolutePath());
}

Platform::Async<void> writePNG(Platform::Image image, Path to)
{
    co_await Platform::ThreadPool::shared().enter();
    const QByteArray data = encoded(image, "png", -1);
    if (data.isEmpty())
        throw UIImageDiskWriteError::invalidImageData();
    SecureFileManager::default_().createFolderAtPathIfNeeded(to.deletingLastPathComponent());
    to.secureWrite(NSFileCoordinatorWritingOptions::forReplacing,
                   [&] { Platform::writeFileAtomically(to.absolutePath(), data, Platform::NSDataWritingOptions::atomic); });
}

Platform::Async<std::optional<Platform::Image>> image(Path atPath)
{
    co_await Platform::ThreadPool::shared().enter();
    co_return imageFrom(atPath);
}

std::optional<Platform::Image> imageAtPath(const Path& atPath)
{
    try {
        return imageFrom(atPath);
    } catch (const std::exception&) {
        return std::nullopt; // This form answers every failure with no image.
    }
}

} // namespace CoreFileSystem
