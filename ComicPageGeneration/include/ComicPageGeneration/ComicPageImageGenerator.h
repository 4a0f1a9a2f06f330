#pragma once

#include <ComicPageGeneration/ComicFormat.h>
#include <ComicPageGeneration/ImageResult.h>

#include <FileSystem/Path.h>
#include <Platform/Concurrency/Async.h>

#include <QSize>

#include <optional>

namespace ComicPageGeneration {

/// Turns one opened comic file into page images: one implementation per format, made by
/// `ComicPageImageGeneratorFactory`. Generators are shared by their users (hold them in a
/// `shared_ptr`, and keep it while awaiting them); each one's header says which actor its
/// operations run on.
///
/// Page loads write debug lines on the generator's logger with the page index: "Page
/// extracted %ld" (or downloaded, from memory cache, from disk cache) on success by the
/// result's mode, "Page cancelled %ld" on a cancellation, "Failed to load page %ld" on any
/// other failure.
class ComicPageImageGenerator {
public:
    virtual ~ComicPageImageGenerator() = default;

    virtual ComicFormat comicFormat() const = 0;
    /// True when every page image is a file of its own on disk; owners keep no disk cache then.
    virtual bool cacheImagesInternally() const = 0;
    /// The folder of those files; none when the generator keeps none there.
    virtual std::optional<CoreFileSystem::Path> internalCacheContainerPath() const = 0;
    /// The folder the generator extracts its files into, which its owner may remove once it
    /// has what it needs; `internalCacheContainerPath()` by default.
    virtual std::optional<CoreFileSystem::Path> extractionFolder() const;
    /// The number of pages; meaningful after `prepareMetadata()`.
    virtual qint64 numberOfPages() const = 0;
    /// Whether the page can be had without extraction or rendering.
    virtual bool isPageCached(qint64 index) const;

    /// Reads what the generator needs to know its pages; awaited once before the rest. Never throws.
    virtual Platform::Async<void> prepareMetadata() = 0;
    /// The cover image.
    virtual Platform::Async<ImageResultPtr> loadComicCover(bool decoded) = 0;
    /// The page at `index` (from 0); `decoded` asks for pixels already decoded.
    virtual Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool decoded) = 0;

    /// The cover decoded, for a picture drawn within `fittingPixelSize` pixels (a thumbnail):
    /// `loadComicCover(true)` with its errors and its image size in points, but a generator
    /// may decode or draw the pixels at a reduced size that still covers the cover fitted
    /// within `fittingPixelSize` (the image's scale is then below 1). Nothing else is reduced:
    /// files kept on disk stay whole. The default answers `loadComicCover(true)`.
    virtual Platform::Async<ImageResultPtr> loadComicThumbnailCover(QSize fittingPixelSize);
};

namespace detail {

/// The success line of a page load for the result's mode ("Page extracted %ld", …).
void logPageLoaded(const Platform::Logger& logger, ImageResult::LoadMode mode, qint64 index);

/// Awaits `load` for the page at `index` and reports it as generators that report
/// cancellations as such do: checks the caller's cancellation, writes the success line for
/// the result's mode, or hands a failure to `throwPageLoadFailure`.
Platform::Async<ImageResultPtr> reportedPageLoad(Platform::Logger logger, qint64 index,
                                                 Platform::Async<ImageResultPtr> load);

/// The failure of a page load of a generator that reports cancellations as such: a
/// cancellation (`Fundrel::isCancelError`) is logged "Page cancelled %ld" and thrown as a
/// fresh `Platform::CancellationError`; anything else is logged "Failed to load page %ld"
/// and rethrown unchanged.
[[noreturn]] void throwPageLoadFailure(const Platform::Logger& logger, qint64 index, std::exception_ptr error);

} // namespace detail

} // namespace ComicPageGeneration
