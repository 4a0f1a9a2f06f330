#pragma once

#include <FileSystem/Path.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Error.h>
#include <Platform/Image.h>

#include <optional>

// Page images and thumbnails stored as image files at a Path, read and written through the
// security-scoped, coordinated access of SecureAccess.h (reads: option 1; writes: option 8,
// after the parent folder is made). Every write is atomic: a temporary file beside the target,
// renamed over it.
namespace CoreFileSystem {

/// Failures of writing an image file. Bridged as "CoreFileSystem.UIImageDiskWriteError" with
/// the case's position as code.
class UIImageDiskWriteError final : public Platform::Error {
public:
    enum class Case { unableToWriteThumbnailToDisk, invalidImageData };

    static UIImageDiskWriteError unableToWriteThumbnailToDisk(QString path) { return {Case::unableToWriteThumbnailToDisk, std::move(path)}; }
    static UIImageDiskWriteError invalidImageData() { return {Case::invalidImageData, {}}; }

    Case value() const { return m_case; }
    /// The target's absolute path (`unableToWriteThumbnailToDisk`).
    const QString& path() const { return m_path; }

    QString typeName() const override { return QStringLiteral("UIImageDiskWriteError"); }
    QString moduleName() const override { return QStringLiteral("CoreFileSystem"); }
    qint64 errorCode() const override { return qint64(m_case); }

private:
    UIImageDiskWriteError(Case value, QString path) : m_case(value), m_path(std::move(path)) {}
    Case m_case;
    QString m_path;
};

/// The image in the file, or none when it is missing or not an image. Throws only the
/// coordination's error. Caller's thread.
std::optional<Platform::Image> imageWithContentsOfFile(const Path& contentsOfFile);

/// Writes the image as JPEG (quality 0.5). Throws `invalidImageData` when it cannot be encoded
/// (nothing is created), the folder creation's or coordination's error, or
/// `unableToWriteThumbnailToDisk` when the file could not be written. Caller's thread.
void write(const Platform::Image& image, const Path& to);

/// Writes the image as PNG, on the cooperative pool. Throws `invalidImageData`, the folder
/// creation's, coordination's or the write's error.
Platform::Async<void> writePNG(Platform::Image image, Path to);

/// The image in the file, read on the cooperative pool: none for a missing file or one that is
/// not an image; throws the read's or coordination's error.
Platform::Async<std::optional<Platform::Image>> image(Path atPath);

/// The same on the caller's thread; every failure gives none.
std::optional<Platform::Image> imageAtPath(const Path& atPath);

} // namespace CoreFileSystem
