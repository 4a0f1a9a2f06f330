/*
 * Shrinks images whose estimated size exceeds a fixed share of physical memory. limitImageMemory
 * compares the estimate with physicalMemory() through shrinkFactor, and returns the image
 * unchanged when no factor comes back. The memory figure can be replaced for the whole process by
 * a scoped override.
 */
#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <FileSystem/ImageFiles.h>
#include <Fundrel/ImageDrawing.h>
#include <Fundrel/ImageMemoryGuard.h>
#include <Fundrel/Logger.h>
#include <Platform/ProcessInfo.h>

#include <atomic>
#include <cmath>

namespace ComicPageGeneration {

namespace {

// 0 means "no override".
std::atomic<quint64> overriddenPhysicalMemory{0};

const Fundrel::Logger& logger() {
    static const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/ImageSizeLimitFilter.cpp"),
                                        QStringLiteral("ImageSizeLimitFilter"));
    return logger;
}

} // namespace

quint64 ImageSizeLimitFilter::physicalMemory() {
    const quint64 overridden = overriddenPhysicalMemory.load();
    return overridden != 0 ? overridden : Platform::ProcessInfo::physicalMemory();
}

// The exchange remembers the value it replaces, so nested overrides work as long as they are
// destroyed in reverse order.
ImageSizeLimitFilter::PhysicalMemoryOverride::PhysicalMemoryOverride(quint64 bytes)
    : m_previous(overriddenPhysicalMemory.exchange(bytes)) {}

ImageSizeLimitFilter::PhysicalMemoryOverride::~PhysicalMemoryOverride() {
    overriddenPhysicalMemory.store(m_previous);
}

std::optional<double> ImageSizeLimitFilter::shrinkFactor(double estimatedBytes, quint64 physicalMemory) {
    // Without a memory figure the ratio would be infinite and the factor 0: no shrinking then.
    if (physicalMemory == 0) {
        return std::nullopt;
    }
    const double ratio = estimatedBytes / double(physicalMemory);
    // Written as a negated comparison so that a NaN ratio also means no shrinking; a ratio exactly
    // at the share is still allowed.
    if (!(ratio > memoryShare)) {
        return std::nullopt;
    }
    // This lies below 1 because the ratio is above the share: an image at twice the share gets
    // 0.5.
    return memoryShare / ratio;
}

Platform::Async<Platform::Image> ImageSizeLimitFilter::limitImageMemory(Platform::Image image,
                                                                        std::optional<CoreFileSystem::Path> writingTo) {
    co_await shared().enter();
    const auto factor = shrinkFactor(double(Fundrel::estimatedSizeInBytes(image)), physicalMemory());
    if (!factor) {
        co_return image;
    }
    Platform::Image smaller = Fundrel::scaled(image, *factor);
    // The file is touched only after shrinking, and only when the caller gave a path.
    if (writingTo) {
        try {
            CoreFileSystem::write(smaller, *writingTo);
        } catch (const std::exception& error) {
            // The smaller image is still good; the next read of the file shrinks it again.
            logger().error(QStringLiteral("Unable to rewrite %s: %s"), writingTo->absolutePath(), error.what());
        }
    }
    co_return smaller;
}

} // namespace ComicPageGeneration
