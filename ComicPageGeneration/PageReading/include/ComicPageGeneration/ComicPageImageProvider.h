#pragma once

#include <ComicPageGeneration/ComicPageImageFilterManager.h>
#include <ComicPageGeneration/ComicPageImageGenerator.h>
#include <ComicPageGeneration/ThumbnailType.h>

#include <FileSystem/Path.h>
#include <FileSystem/SecureFileManager.h>
#include <Fundrel/Logger.h>
#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TaskPriority.h>
#include <Platform/NotificationCenter.h>

#include <QDateTime>
#include <QList>

#include <map>
#include <memory>
#include <optional>

namespace ComicPageGeneration {

/// The pages of one comic for a reader, and small thumbnails of them: the comic's generator
/// with two memory caches (about ten pages, about fifty thumbnails, the least recently used
/// leaving first), two disk caches inside the caller's cache folder ("page_cache/<index>" and
/// "thumbnail_cache/<index>", unfiltered JPEG at quality 0.5, written atomically once and
/// never replaced), one shared in-flight load per page index, and the current filters of the
/// filter manager applied to every page that does not come from memory.
///
/// Made with `make` and held in a `shared_ptr`; loads in flight keep it alive. Every member
/// runs on the main actor (the asynchronous ones move there on entry); the state is touched
/// only there. Cache file names are made from the integer index alone, inside the caller's
/// folder. A memory warning (`didReceiveMemoryWarning()`, standing in for the system's notice)
/// empties both memory caches of every provider still alive, on the main actor, without
/// keeping any provider alive.
class ComicPageImageProvider : public std::enable_shared_from_this<ComicPageImageProvider> {
public:
    /// The name of the memory warning in the default notification centre.
    static QString memoryWarningNotification() { return QStringLiteral("UIApplicationDidReceiveMemoryWarningNotification"); }
    /// Posts the memory warning. Any thread.
    static void didReceiveMemoryWarning();

    /// `fileManager` must outlive the provider.
    static std::shared_ptr<ComicPageImageProvider> make(std::shared_ptr<ComicPageImageGenerator> imageGenerator,
                                                        std::optional<CoreFileSystem::Path> diskCachePath,
                                                        std::shared_ptr<ComicPageImageFilterManager> filterManager,
                                                        CoreFileSystem::SecureFileManager& fileManager);
    ~ComicPageImageProvider();
    ComicPageImageProvider(const ComicPageImageProvider&) = delete;
    ComicPageImageProvider& operator=(const ComicPageImageProvider&) = delete;

    ComicFormat comicFormat() const { return m_imageGenerator->comicFormat(); }
    qint64 numberOfPages() const { return m_imageGenerator->numberOfPages(); }
    const std::shared_ptr<ComicPageImageFilterManager>& filterManager() const { return m_filterManager; }
    void setFilterManager(std::shared_ptr<ComicPageImageFilterManager> manager) { m_filterManager = std::move(manager); }
    bool cacheEnabled() const { return m_cacheEnabled; }
    /// Neither clears nor fills anything.
    void setCacheEnabled(bool enabled) { m_cacheEnabled = enabled; }
    /// The caller's cache folder and the generator's own, those that exist, in that order.
    QList<CoreFileSystem::Path> cachePaths() const;

    Platform::Async<void> prepareMetadata();
    /// Empties both memory caches; loads in flight and the disk caches stay.
    void resetCaches();

    /// The page at `index` (0 is the cover) from memory, disk or the generator, filtered
    /// unless it came from memory; with `cacheResult`, a page that missed memory is stored
    /// there and, when new, on disk. Concurrent requests share one load per index: a request
    /// joins a load that is not cancelled and was started at its priority or a higher one;
    /// cancelling any waiter cancels the shared load. Throws the generator's errors or
    /// `Platform::CancellationError`; cache failures only make the page load again.
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool cacheResult, bool decoded);
    /// The thumbnail of the page at `index`, one per index whatever the type (the type only
    /// shapes a thumbnail when it is made), from the thumbnail caches or made from the page.
    Platform::Async<ImageResultPtr> loadComicPageThumbnail(qint64 index, ThumbnailType thumbnailType);

    /// The filter manager's `filter` of the result, or the result itself without a manager.
    Platform::Async<ImageResultPtr> filterIfNeeded(ImageResultPtr imageResult);

    /// A fresh copy (mode `memoryCache`, dated now, stored in place) of the memory entry when
    /// caching is on and its filters still match the manager's; an entry that no longer
    /// matches is dropped. Null for a miss.
    ImageResultPtr inMemoryCachedPage(qint64 index);
    ImageResultPtr inMemoryCachedThumbnail(qint64 index);
    /// The page from the generator's own files when it keeps them, else from "page_cache";
    /// null for a miss. A cache file that does not decode is deleted and its error thrown.
    Platform::Async<ImageResultPtr> diskCachedPage(qint64 index);
    Platform::Async<ImageResultPtr> diskCachedThumbnail(qint64 index);
    /// Memory (with the read's effects), then the provider's own disk file.
    bool cacheExistsForPage(qint64 index);
    bool cacheExistsForThumbnail(qint64 index);

    /// Entries in each map, for hosts and tests.
    std::size_t cachedPageCount() const { return m_pagesCache.size(); }
    std::size_t cachedThumbnailCount() const { return m_thumbnailsCache.size(); }
    bool hasPageLoadInFlight(qint64 index) const { return m_pageLoadTasks.count(index) != 0; }
    bool hasThumbnailLoadInFlight(qint64 index) const { return m_thumbnailsLoadTasks.count(index) != 0; }

private:
    struct LoadTask {
        Platform::Task<ImageResultPtr> task;
        Platform::TaskPriority priority;
    };
    // Dates tie within their millisecond; the use count keeps the least recently used first out.
    struct CachedResult {
        ImageResultPtr result;
        quint64 use = 0;
    };
    using MemoryCache = std::map<qint64, CachedResult>;

    ComicPageImageProvider(std::shared_ptr<ComicPageImageGenerator> imageGenerator,
                           std::optional<CoreFileSystem::Path> diskCachePath,
                           std::shared_ptr<ComicPageImageFilterManager> filterManager,
                           CoreFileSystem::SecureFileManager& fileManager);

    ImageResultPtr inMemoryCached(MemoryCache& cache, qint64 index);
    void storeInMemory(MemoryCache& cache, qint64 index, ImageResultPtr result);
    std::optional<CoreFileSystem::Path> diskCacheFileForPage(qint64 index) const;
    std::optional<CoreFileSystem::Path> diskCacheFileForThumbnail(qint64 index) const;
    Platform::Async<ImageResultPtr> diskCachedPageOffMainActor(qint64 index);
    Platform::Async<void> cachePageOnDisk(ImageResultPtr imageResult, qint64 index);
    Platform::Async<void> cacheThumbnailOnDisk(ImageResultPtr imageResult, qint64 index);
    Platform::Async<void> writeOnDisk(ImageResultPtr imageResult, std::optional<CoreFileSystem::Path> file);
    void trimPagesCache();
    void trimThumbnailsCache();
    void trim(MemoryCache& cache, std::size_t limit, std::size_t keep, const char* countLine, const char* flushedLine);

    Platform::Async<ImageResultPtr> pageLoadingPipeline(qint64 index, bool cacheResult, bool decoded);
    Platform::Async<ImageResultPtr> thumbnailPipeline(qint64 index, QDateTime start, ThumbnailType thumbnailType);
    static Platform::Async<ImageResultPtr> makeThumbnail(ImageResultPtr imageResult, ThumbnailType thumbnailType);
    Platform::Async<ImageResultPtr> loadFromGenerator(qint64 index, bool decoded);

    Fundrel::Logger m_logger;
    std::shared_ptr<ComicPageImageGenerator> m_imageGenerator;
    std::shared_ptr<ComicPageImageFilterManager> m_filterManager;
    bool m_cacheEnabled = true;
    quint64 m_uses = 0;
    MemoryCache m_pagesCache;
    std::map<qint64, LoadTask> m_pageLoadTasks;
    MemoryCache m_thumbnailsCache;
    std::map<qint64, LoadTask> m_thumbnailsLoadTasks;
    std::optional<CoreFileSystem::Path> m_diskCachePath;
    std::optional<CoreFileSystem::Path> m_pageDiskCachePath;
    std::optional<CoreFileSystem::Path> m_thumbnailDiskCachePath;
    CoreFileSystem::SecureFileManager* m_fileManager;
    Platform::NotificationCenter::Token m_memoryWarningObservation;
};

} // namespace ComicPageGeneration
