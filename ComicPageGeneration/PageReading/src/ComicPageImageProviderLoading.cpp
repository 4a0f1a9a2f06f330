// Page and thumbnail loading with one shared in-flight task per index.
//
// A request joins the task in the map for its index when that task is not cancelled and was
// started at the request's priority or a higher one; otherwise it starts its own task and puts
// it in the map in place of any other (a replaced task keeps running). Every waiter awaits the
// shared task through `cancellableValue`, so cancelling any waiter cancels the load: the
// creator then fails with the cancellation, and joiners that see the task fail remove its
// entry and start over. The map is touched on the main actor only, but between suspension
// points; at worst a page is loaded twice, never answered wrongly.
#include <ComicPageGeneration/ComicPageImageProvider.h>

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/ImageThumbnailGenerator.h>
#include <ComicPageGeneration/ThumbnailGenerationErrors.h>

#include <Fundrel/ErrorClassification.h>
#include <Platform/CIFilterBuiltins.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>

#include <QBuffer>
#include <QImageWriter>

namespace ComicPageGeneration {

namespace {

Platform::TaskPriority callerPriority() {
    return Platform::currentTaskPriority().value_or(Platform::TaskPriority::medium);
}

// The type's blur, computed by the page filters' Gaussian blur: the same filter, whose cost
// does not grow with the radius (the widest blur takes seconds on a thumbnail otherwise).
std::shared_ptr<Platform::CIFilter> blurFilter(const ThumbnailType& type) {
    if (!type.filter()) {
        return nullptr;
    }
    auto blur = Platform::CIFilterBuiltins::gaussianBlurFilter();
    blur->setValue(type.radius(), Platform::kCIInputRadiusKey);
    return blur;
}

double secondsSince(const QDateTime& start) {
    return std::abs(start.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

} // namespace

Platform::Async<ImageResultPtr> ComicPageImageProvider::loadFromGenerator(qint64 index, bool decoded) {
    // Index 0 is the cover: for a book, its cover image.
    if (index == 0) {
        co_return co_await m_imageGenerator->loadComicCover(decoded);
    }
    co_return co_await m_imageGenerator->loadComicPage(index, decoded);
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::loadComicPage(qint64 index, bool cacheResult, bool decoded) {
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    for (;;) {
        const Platform::TaskPriority priority = callerPriority();
        const auto entry = m_pageLoadTasks.find(index);
        if (entry != m_pageLoadTasks.end() && !entry->second.task.isCancelled() && entry->second.priority >= priority) {
            const Platform::Task<ImageResultPtr> shared = entry->second.task;
            ImageResultPtr value;
            try {
                value = co_await shared.cancellableValue();
            } catch (...) {
                // A failed shared load is not this request's answer: it loads again below.
            }
            Platform::checkCancellation();
            if (value) {
                m_logger.debug(QStringLiteral("Page load skipped %ld"), index);
                ImageResultPtr answer;
                try {
                    answer = co_await ImageResult::withDecoding(value, decoded);
                } catch (...) {
                    answer = value;
                }
                co_return answer;
            }
            m_pageLoadTasks.erase(index);
            continue;
        }
        m_logger.debug(QStringLiteral("Load page %ld"), index);
        auto body = [self, index, cacheResult, decoded] { return self->pageLoadingPipeline(index, cacheResult, decoded); };
        const auto task = Platform::Task<ImageResultPtr>::run(body);
        m_pageLoadTasks.insert_or_assign(index, LoadTask{task, priority});
        co_return co_await task.cancellableValue();
    }
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::pageLoadingPipeline(qint64 index, bool cacheResult, bool decoded) {
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation(); // cancelled before it began: the entry stays for the next request to replace
    const auto store = [this, index, cacheResult](const ImageResultPtr& result) {
        if (cacheResult && m_cacheEnabled) {
            trimPagesCache();
            storeInMemory(m_pagesCache, index, result->with(QDateTime::currentDateTimeUtc()));
        }
    };

    if (const ImageResultPtr cached = inMemoryCachedPage(index)) {
        ImageResultPtr ready;
        try {
            ready = co_await ImageResult::withDecoding(cached, decoded);
        } catch (...) {
            // Goes on as a miss.
        }
        if (ready) {
            m_logger.debug(QStringLiteral("Cached (memory) page %ld"), index);
            store(ready);
            m_pageLoadTasks.erase(index);
            co_return ready;
        }
    }

    ImageResultPtr fromDisk;
    try {
        fromDisk = co_await diskCachedPage(index);
    } catch (...) {
        // A broken cache file was deleted; the page comes from the generator.
    }
    if (fromDisk) {
        m_logger.debug(QStringLiteral("Cached (disk) page %ld"), index);
        const ImageResultPtr filtered = co_await filterIfNeeded(fromDisk);
        store(filtered);
        m_pageLoadTasks.erase(index);
        co_return filtered;
    }

    std::exception_ptr failure;
    try {
        Platform::checkCancellation();
        const ImageResultPtr generated = co_await loadFromGenerator(index, decoded);
        Platform::checkCancellation();
        const ImageResultPtr filtered = co_await filterIfNeeded(generated);
        if (cacheResult) {
            store(filtered);
            co_await cachePageOnDisk(generated, index); // the disk keeps the unfiltered page
        }
        Platform::checkCancellation();
        m_pageLoadTasks.erase(index);
        co_return filtered;
    } catch (...) {
        failure = std::current_exception();
    }
    if (Fundrel::isCancelError(failure)) {
        m_logger.debug(QStringLiteral("Cancelled page load %ld"), index);
    }
    m_pageLoadTasks.erase(index);
    std::rethrow_exception(failure);
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::loadComicPageThumbnail(qint64 index, ThumbnailType thumbnailType) {
    const auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    for (;;) {
        const Platform::TaskPriority priority = callerPriority();
        const QDateTime start = QDateTime::currentDateTimeUtc();
        const auto entry = m_thumbnailsLoadTasks.find(index);
        if (entry != m_thumbnailsLoadTasks.end() && !entry->second.task.isCancelled() && entry->second.priority >= priority) {
            const Platform::Task<ImageResultPtr> shared = entry->second.task;
            ImageResultPtr value;
            try {
                value = co_await shared.cancellableValue();
            } catch (...) {
            }
            if (value) {
                m_logger.debug(QStringLiteral("Page load skipped %ld. Waited %f seconds"), index, secondsSince(start));
                co_return value;
            }
            // A cancelled joiner starts over too; its new task then fails at its first check.
            m_thumbnailsLoadTasks.erase(index);
            continue;
        }
        m_logger.debug(QStringLiteral("Load page %ld"), index);
        auto body = [self, index, start, thumbnailType] { return self->thumbnailPipeline(index, start, thumbnailType); };
        const auto task = Platform::Task<ImageResultPtr>::run(body);
        m_thumbnailsLoadTasks.insert_or_assign(index, LoadTask{task, priority});
        co_return co_await task.cancellableValue();
    }
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::thumbnailPipeline(qint64 index, QDateTime start,
                                                                          ThumbnailType thumbnailType) {
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();
    const auto store = [this, index](const ImageResultPtr& result) {
        if (m_cacheEnabled) {
            trimThumbnailsCache();
            storeInMemory(m_thumbnailsCache, index, result);
        }
    };

    if (const ImageResultPtr cached = inMemoryCachedThumbnail(index)) {
        m_logger.debug(QStringLiteral("Cached (memory) thumbnail %ld in %f seconds"), index, secondsSince(start));
        store(cached);
        m_thumbnailsLoadTasks.erase(index);
        co_return cached;
    }

    std::exception_ptr failure;
    try {
        ImageResultPtr fromDisk;
        try {
            fromDisk = co_await diskCachedThumbnail(index);
        } catch (...) {
            // A broken thumbnail file was deleted; the thumbnail is made again.
        }
        Platform::checkCancellation();
        if (fromDisk) {
            m_logger.debug(QStringLiteral("Cached (disk) thumbnail %ld in %f seconds"), index, secondsSince(start));
            const ImageResultPtr filtered = co_await filterIfNeeded(fromDisk);
            store(filtered);
            m_thumbnailsLoadTasks.erase(index);
            co_return filtered;
        }

        // The page is only borrowed: it is neither filtered nor kept.
        ImageResultPtr page = inMemoryCachedPage(index);
        Platform::checkCancellation();
        if (!page) {
            try {
                page = co_await diskCachedPage(index);
            } catch (...) {
            }
            Platform::checkCancellation();
        }
        if (!page) {
            page = co_await loadFromGenerator(index, true);
            Platform::checkCancellation();
        }
        const ImageResultPtr thumbnail = co_await makeThumbnail(page, thumbnailType);
        Platform::checkCancellation();
        const ImageResultPtr filtered = co_await filterIfNeeded(thumbnail);
        Platform::checkCancellation();
        store(filtered);
        co_await cacheThumbnailOnDisk(thumbnail, index);
        Platform::checkCancellation();
        m_logger.debug(QStringLiteral("Thumbnail %ld produced in %f seconds"), index, secondsSince(start));
        m_thumbnailsLoadTasks.erase(index);
        co_return filtered;
    } catch (...) {
        failure = std::current_exception();
    }
    if (Fundrel::isCancelError(failure)) {
        m_logger.debug(QStringLiteral("Cancelled thumbnail load %ld"), index);
    }
    m_thumbnailsLoadTasks.erase(index);
    std::rethrow_exception(failure);
}

Platform::Async<ImageResultPtr> ComicPageImageProvider::makeThumbnail(ImageResultPtr imageResult, ThumbnailType thumbnailType) {
    auto body = [imageResult, thumbnailType]() -> Platform::Async<ImageResultPtr> {
        return [](ImageResultPtr page, ThumbnailType type) -> Platform::Async<ImageResultPtr> {
            Platform::checkCancellation();
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(100);
            const QImage& pixels = page->image().image();
            if (pixels.isNull() || !writer.write(pixels.hasAlphaChannel() ? pixels.convertToFormat(QImage::Format_RGB32) : pixels)) {
                throw ComicPageLoadError::unableToLoad();
            }
            Platform::checkCancellation();
            std::optional<Platform::Image> image = ImageThumbnailGenerator::imageFromData(data);
            if (!image) {
                throw ImageThumbnailGeneratorError::unableToGetImageFromData();
            }
            Platform::Image thumbnail = co_await ImageThumbnailGenerator::thumbnail(std::move(*image), blurFilter(type), type.boxSize());
            Platform::checkCancellation();
            co_return ImageResult::make(std::move(thumbnail), true, ImageResult::LoadMode::extraction);
        }(imageResult, thumbnailType);
    };
    const auto task = Platform::Task<ImageResultPtr>::detached(body);
    co_return co_await task.cancellableValue();
}

} // namespace ComicPageGeneration
