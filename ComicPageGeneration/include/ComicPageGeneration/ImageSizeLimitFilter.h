#pragma once

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/GlobalActor.h>
#include <Platform/Image.h>

#include <QSizeF>

#include <optional>

namespace ComicPageGeneration {

/// The global actor on which page images over a share of the physical memory are shrunk,
/// one at a time across the process.
struct ImageSizeLimitFilter : Platform::GlobalActor<ImageSizeLimitFilter> {
    /// The share of the physical memory one page image may take: 2.5 percent.
    static constexpr double memoryShare = 0.025;

    /// On this actor: the image itself when its estimated bitmap (4 bytes per pixel) is at
    /// most the share of the physical memory, else a copy scaled on each side by share ÷
    /// ratio (sides rounded up, scale 1). With `writingTo`, the smaller image replaces that
    /// file as JPEG (quality 0.5), under its name whatever its extension; a failed write is
    /// logged and the smaller image still answered. Never throws. The caller resumes on its
    /// own executor.
    static Platform::Async<Platform::Image> limitImageMemory(Platform::Image image,
                                                             std::optional<CoreFileSystem::Path> writingTo);

    /// The factor by which each side of a bitmap of `estimatedBytes` is to shrink; none when
    /// it is within the share, or when the physical memory is unknown (0). Any thread.
    static std::optional<double> shrinkFactor(double estimatedBytes, quint64 physicalMemory);

    /// The physical memory the share is measured against (bytes; 0 when unknown). Any thread.
    static quint64 physicalMemory();

    /// Measures against another physical memory while it lives (tests). Not nestable
    /// across threads: make it before the work starts.
    class PhysicalMemoryOverride {
    public:
        explicit PhysicalMemoryOverride(quint64 bytes);
        ~PhysicalMemoryOverride();
        PhysicalMemoryOverride(const PhysicalMemoryOverride&) = delete;
        PhysicalMemoryOverride& operator=(const PhysicalMemoryOverride&) = delete;

    private:
        quint64 m_previous;
    };
};

} // namespace ComicPageGeneration
