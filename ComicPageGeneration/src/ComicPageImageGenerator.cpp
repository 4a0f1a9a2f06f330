/*
 * Supplies the default answers of a page generator and the shared reporting of page loads. A load
 * is awaited, checked for cancellation and logged by where its page came from; a failure goes
 * through one function that logs it and throws the error callers see.
 */
#include <ComicPageGeneration/ComicPageImageGenerator.h>

#include <Fundrel/ErrorClassification.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Error.h>

namespace ComicPageGeneration {

bool ComicPageImageGenerator::isPageCached(qint64) const {
    return false;
}

std::optional<CoreFileSystem::Path> ComicPageImageGenerator::extractionFolder() const {
    return internalCacheContainerPath();
}

Platform::Async<ImageResultPtr> ComicPageImageGenerator::loadComicThumbnailCover(QSize) {
    return loadComicCover(true);
}

namespace detail {

void logPageLoaded(const Platform::Logger& logger, ImageResult::LoadMode mode, qint64 index) {
    switch (mode) {
    case ImageResult::LoadMode::extraction:
        logger.debug(QStringLiteral("Page extracted %ld"), index);
        break;
    case ImageResult::LoadMode::download:
        logger.debug(QStringLiteral("Page downloaded %ld"), index);
        break;
    case ImageResult::LoadMode::memoryCache:
        logger.debug(QStringLiteral("Page from memory cache %ld"), index);
        break;
    case ImageResult::LoadMode::diskCache:
        logger.debug(QStringLiteral("Page from disk cache %ld"), index);
        break;
    }
}

// The logger is taken by value because the coroutine can outlive the caller's own logger while it
// is suspended.
Platform::Async<ImageResultPtr> reportedPageLoad(Platform::Logger logger, qint64 index,
                                                 Platform::Async<ImageResultPtr> load) {
    std::exception_ptr failure;
    try {
        ImageResultPtr result = co_await std::move(load);
        // A load may finish although its task was cancelled meanwhile; this drops the result and
        // sends it down the cancellation path below.
        Platform::checkCancellation();
        logPageLoaded(logger, result->mode(), index);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    throwPageLoadFailure(logger, index, failure);
}

// Never returns, which is why the coroutine above ends without a co_return after calling it. Every
// kind of cancel error becomes one CancellationError; others are rethrown unchanged, so the
// pointer must not be null.
void throwPageLoadFailure(const Platform::Logger& logger, qint64 index, std::exception_ptr error) {
    if (Fundrel::isCancelError(error)) {
        logger.debug(QStringLiteral("Page cancelled %ld"), index);
        throw Platform::CancellationError();
    }
    logger.debug(QStringLiteral("Failed to load page %ld"), index);
    std::rethrow_exception(error);
}

} // namespace detail

} // namespace ComicPageGeneration
