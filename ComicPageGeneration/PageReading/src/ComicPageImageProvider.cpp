/*
 * Keeps pages and thumbnails in two maps in memory and two folders on disk, and supplies the
 * lookups, writes and trimming that the loading pipelines use. A request tries memory, then disk,
 * then the generator, and the result is stored on the way back. Entries in memory carry the
 * filters applied to them and go stale when the pipelines change; page files are written
 * unfiltered and stay valid. The maps and the use counter are shared state without a lock, so they
 * are to be used on the main actor. Create providers with make(), which also connects them to
 * memory warnings.
 */
#include <ComicPageGeneration/ComicPageImageProvider.h>

#include <ComicPageExtraction/UIImageDecoding.h>
#include <FileSystem/ImageFiles.h>
#include <Platform/Concurrency/MainActor.h>

#include <algorithm>
#include <vector>

namespace ComicPageGeneration {

using CoreFileSystem::Path;

// Reaches every living provider that make() created, since each one observes this notification.
void ComicPageImageProvider::didReceiveMemoryWarning() {
    Platform::NotificationCenter::defaultCenter().post(memoryWarningNotification());
}

// Registration happens here and not in the constructor because the observer needs a weak pointer,
// which exists only once a shared pointer owns the provider.
std::shared_ptr<ComicPageImageProvider> ComicPageImageProvider::make(
    std::shared_ptr<ComicPageImageGenerator> imageGenerator, std::optional<Path> diskCachePath,
    std::shared_ptr<ComicPageImageFilterManager> filterManager, CoreFileSystem::SecureFileManager& fileManager) {
    std::shared_ptr<ComicPageImageProvider> provider(new ComicPageImageProvider(
        std::move(imageGenerator), std::move(diskCachePath), std::move(filterManager), fileManager));
    // The observer holds the provider weakly: a warning after it is gone does nothing.
    std::weak_ptr<ComicPageImageProvider> weak = provider;
    provider->m_memoryWarningObservation = Platform::NotificationCenter::defaultCenter().addObserver(
        memoryWarningNotification(), [weak](const QString&, const QVariant&) {
            // The warning may be posted from any thread, so the clearing is moved to the main
            // actor, where the maps are used. The weak pointer is locked only inside the task, so
            // a waiting task does not prolong the provider's life.
            Platform::Task<void>::on(Platform::MainActor::shared(), [weak] {
                if (const auto provider = weak.lock()) {
                    provider->resetCaches();
                }
            });
        });
    return provider;
}

// Only the address of fileManager is kept, so it must outlive the provider. Without a disk path
// both folder paths stay empty: file lookups then miss and writes do nothing.
ComicPageImageProvider::ComicPageImageProvider(std::shared_ptr<ComicPageImageGenerator> imageGenerator,
                                               std::optional<Path> diskCachePath,
                                               std::shared_ptr<ComicPageImageFilterManager> filterManager,
                                               CoreFileSystem::SecureFileManager& fileManager)
    : m_logger(QStringLiteral("ComicPageGeneration/ComicPageImageProvider.cpp"), QStringLiteral("ComicPageImageProvider")),
      m_imageGenerator(std::move(imageGenerator)),
      m_filterManager(std::move(filterManager)),
      m_diskCachePath(std::move(diskCachePath)),
      m_fileManager(&fileManager) {
    if (m_diskCachePath) {
        m_pageDiskCachePath = m_diskCachePath->appendingFolder(QStringLiteral("page_cache"));
        m_thumbnailDiskCachePath = m_diskCachePath->appendingFolder(QStringLiteral("thumbnail_cache"));
    }
}

ComicPageImageProvider::~ComicPageImageProvider() {
    m_logger.debug(QStringLiteral("deinit"));
}

QList<Path> ComicPageImageProvider::cachePaths() const {
    QList<Path> paths;
    if (m_diskCachePath) {
        paths << *m_diskCachePath;
    }
    if (const auto internal = m_imageGenerator->internalCacheContainerPath()) {
        paths << *internal;
    }
    return paths;
}

Platform::Async<void> ComicPageImageProvider::prepareMetadata() {
    // Holds the provider until the coroutine ends, even if the caller drops its last reference
    // during a suspension.
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_await m_imageGenerator->prepareMetadata();
}

// Clears memory only. Files on disk stay, and a load still running can store its result
// afterwards.
void ComicPageImageProvider::resetCaches() {
    m_pagesCache.clear();
    m_thumbnailsCache.clear();
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::filterIfNeeded(ImageResultPtr imageResult) {
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    // A local copy keeps this manager alive through the await, even if m_filterManager is replaced
    // meanwhile.
    const auto manager = m_filterManager;
    if (!manager) {
        co_return imageResult;
    }
    co_return co_await manager->filter(std::move(imageResult));
}

// A lookup also changes the cache: a hit is rewritten with a new date and use number, and a stale
// entry is removed.
ImageResultPtr ComicPageImageProvider::inMemoryCached(MemoryCache& cache, qint64 index) {
    if (!m_cacheEnabled) {
        return nullptr;
    }
    const auto entry = cache.find(index);
    if (entry == cache.end()) {
        return nullptr;
    }
    // A reference into the entry's own result. It stays valid below because the replacement is
    // fully built before the assignment releases the old one.
    const ImageResult& old = *entry->second.result;
    // The lists must match in content and order. With [reduceNoise, sharpness] enabled, an entry
    // that records only [sharpness] is dropped and the page is loaded again.
    if (m_filterManager && (old.filters() != m_filterManager->filtersPipeline ||
                            old.transformations() != m_filterManager->transformationsPipeline)) {
        cache.erase(entry);
        return nullptr;
    }
    // A fresh date keeps the most recently used entries when the cache is trimmed.
    entry->second = CachedResult{ImageResult::make(old.image(), old.preDecoded(), ImageResult::LoadMode::memoryCache,
                                                   old.filters(), old.transformations(), QDateTime::currentDateTimeUtc()),
                                 ++m_uses};
    return entry->second.result;
}

// Does not limit the size; the pipelines trim just before they call this. Both maps draw use
// numbers from one counter, so no two entries share one.
void ComicPageImageProvider::storeInMemory(MemoryCache& cache, qint64 index, ImageResultPtr result) {
    cache.insert_or_assign(index, CachedResult{std::move(result), ++m_uses});
}

ImageResultPtr ComicPageImageProvider::inMemoryCachedPage(qint64 index) {
    return inMemoryCached(m_pagesCache, index);
}

ImageResultPtr ComicPageImageProvider::inMemoryCachedThumbnail(qint64 index) {
    return inMemoryCached(m_thumbnailsCache, index);
}

std::optional<Path> ComicPageImageProvider::diskCacheFileForPage(qint64 index) const {
    // Only the integer goes into the name: nothing else from outside reaches the path.
    if (!m_pageDiskCachePath) {
        return std::nullopt;
    }
    return m_pageDiskCachePath->appendingFile(QString::number(index));
}

std::optional<Path> ComicPageImageProvider::diskCacheFileForThumbnail(qint64 index) const {
    if (!m_thumbnailDiskCachePath) {
        return std::nullopt;
    }
    // Page 12 and thumbnail 12 are both files named "12"; the separate folders keep them apart.
    return m_thumbnailDiskCachePath->appendingFile(QString::number(index));
}

namespace {

// A decoding error goes on to the pipelines, which treat it as a miss. The deletion matters
// because writeOnDisk() skips a file that exists, so a broken one would otherwise never be
// replaced.
Platform::Async<ImageResultPtr> decodedCacheFile(Path file) {
    // A file that does not decode is deleted, so that the next load writes a good one.
    Platform::Image image = co_await ComicPageExtraction::decodedImage(std::move(file), true);
    co_return ImageResult::make(std::move(image), true, ImageResult::LoadMode::diskCache);
}

} // namespace

// Null means not cached; a file that cannot be decoded throws instead. The lookup and decoding run
// in a detached task.
Platform::Async<ImageResultPtr> ComicPageImageProvider::diskCachedPage(qint64 index) {
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    if (!m_cacheEnabled) {
        co_return nullptr;
    }
    auto body = [self, index] { return self->diskCachedPageOffMainActor(index); };
    const auto task = Platform::Task<ImageResultPtr>::detached(body);
    co_return co_await task.cancellableValue();
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::diskCachedPageOffMainActor(qint64 index) {
    // The generator prepares its metadata before it is asked whether it caches pages itself.
    co_await m_imageGenerator->prepareMetadata();
    co_await Platform::MainActor::shared().enter();
    if (m_imageGenerator->cacheImagesInternally()) {
        // Asked first because loadComicPage() is also the call that produces a page on a miss;
        // this method must answer null then, so that the pipeline takes its generator route.
        if (!m_imageGenerator->isPageCached(index)) {
            co_return nullptr;
        }
        co_return co_await m_imageGenerator->loadComicPage(index, true);
    }
    const std::optional<Path> file = diskCacheFileForPage(index);
    if (!file || !m_fileManager->fileExists(*file)) {
        co_return nullptr;
    }
    co_return co_await decodedCacheFile(*file);
}

// The generator's internal cache plays no part here: thumbnails are kept in this provider's folder
// even when the generator stores pages itself.
Platform::Async<ImageResultPtr> ComicPageImageProvider::diskCachedThumbnail(qint64 index) {
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    const std::optional<Path> file = diskCacheFileForThumbnail(index);
    if (!m_cacheEnabled || !file || !m_fileManager->fileExists(*file)) {
        co_return nullptr;
    }
    co_return co_await decodedCacheFile(*file);
}

// Not a pure query: a hit in memory counts as a use and delays that page's removal. For a file
// only its existence is tested, so true does not promise that it decodes.
bool ComicPageImageProvider::cacheExistsForPage(qint64 index) {
    if (!m_cacheEnabled) {
        return false;
    }
    if (inMemoryCachedPage(index)) {
        return true;
    }
    const auto file = diskCacheFileForPage(index);
    return file && m_fileManager->fileExists(*file);
}

bool ComicPageImageProvider::cacheExistsForThumbnail(qint64 index) {
    if (!m_cacheEnabled) {
        return false;
    }
    if (inMemoryCachedThumbnail(index)) {
        return true;
    }
    const auto file = diskCacheFileForThumbnail(index);
    return file && m_fileManager->fileExists(*file);
}

Platform::Async<void> ComicPageImageProvider::cachePageOnDisk(ImageResultPtr imageResult, qint64 index) {
    // A generator with its own cache already holds the page, and diskCachedPageOffMainActor()
    // would not look in page_cache then.
    if (!m_cacheEnabled || m_imageGenerator->cacheImagesInternally()) {
        co_return;
    }
    co_await writeOnDisk(std::move(imageResult), diskCacheFileForPage(index));
}

Platform::Async<void> ComicPageImageProvider::cacheThumbnailOnDisk(ImageResultPtr imageResult, qint64 index) {
    if (!m_cacheEnabled) {
        co_return;
    }
    co_await writeOnDisk(std::move(imageResult), diskCacheFileForThumbnail(index));
}

Platform::Async<void> ComicPageImageProvider::writeOnDisk(ImageResultPtr imageResult, std::optional<Path> file) {
    // A file, once written, is never replaced.
    if (!file || m_fileManager->fileExists(*file)) {
        co_return;
    }
    // Captures the result and the path but not the provider, so the write does not depend on the
    // provider's lifetime. Encoding happens in the detached task, off the main actor.
    auto body = [imageResult, file = *file] {
        try {
            // Atomic: a crash leaves no half-written JPEG that a later read would take for a page.
            CoreFileSystem::write(imageResult->image(), file);
        } catch (const std::exception&) {
            // The cache is best effort: a missing file only means the page is loaded again.
        }
    };
    const auto task = Platform::Task<void>::detached(body);
    // An error from the wait ends here, a cancellation included if it is a std::exception; both
    // pipelines check for cancellation right after the write.
    try {
        co_await task.cancellableValue();
    } catch (const std::exception&) {
    }
}

void ComicPageImageProvider::trimPagesCache() {
    // Runs before a store, so 10 entries pass and the new page makes 11. The next trim cuts 11 to
    // 9, and the store after it brings the map to 10.
    trim(m_pagesCache, 10, 9, "Cached pages: %ld", "Flushed cached pages: %ld");
}

void ComicPageImageProvider::trimThumbnailsCache() {
    // Here 51 entries are cut to 50, so at the limit each new thumbnail pushes out one old one.
    trim(m_thumbnailsCache, 50, 50, "Cached thumbnails: %ld", "Flushed cached thumbnails: %ld");
}

// Nothing is removed until the size exceeds limit; then the keep most recent entries remain.
void ComicPageImageProvider::trim(MemoryCache& cache, std::size_t limit, std::size_t keep, const char* countLine,
                                  const char* flushedLine) {
    m_logger.debug(QString::fromLatin1(countLine), qint64(cache.size()));
    if (cache.size() > limit) {
        struct Use {
            QDateTime date;
            quint64 use;
            qint64 index;
        };
        // The indices are copied out first, because erasing from the map while iterating over it
        // would invalidate the iterator.
        std::vector<Use> newestFirst;
        newestFirst.reserve(cache.size());
        for (const auto& [index, cached] : cache) {
            newestFirst.push_back({cached.result->date(), cached.use, index});
        }
        // Dates can be equal when entries are stored within the same millisecond; the higher use
        // number then counts as newer, so use 8 sorts before use 7.
        std::sort(newestFirst.begin(), newestFirst.end(), [](const Use& a, const Use& b) {
            return a.date != b.date ? a.date > b.date : a.use > b.use;
        });
        // With 11 entries and keep at 9, positions 9 and 10 go, the two oldest.
        for (std::size_t i = keep; i < newestFirst.size(); ++i) {
            cache.erase(newestFirst[i].index);
        }
    }
    m_logger.debug(QString::fromLatin1(flushedLine), qint64(cache.size()));
}

} // namespace ComicPageGeneration
