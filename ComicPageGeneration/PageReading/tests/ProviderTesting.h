#pragma once

#include <ComicPageGeneration/ComicPageImageGenerator.h>
#include <ComicPageGeneration/ComicPageImageProvider.h>
#include <ComicPageGeneration/ComicPageLoadError.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/Testing.h>

#include <QColor>
#include <QImage>

#include <optional>

namespace ComicPageGeneration::Testing {

/// A generator of plain pages (one colour per index) that counts its loads; with a gate, each
/// load waits for it (the gate ignores cancellation, as a long decode would).
class FakeGenerator final : public ComicPageImageGenerator {
public:
    int loads = 0; // main actor
    std::optional<Platform::Testing::Gate> gate;
    QSize pageSize{60, 90};
    bool pagesWithoutPixels = false;

    ComicFormat comicFormat() const override { return ComicFormat::PDF(); }
    bool cacheImagesInternally() const override { return false; }
    std::optional<CoreFileSystem::Path> internalCacheContainerPath() const override { return std::nullopt; }
    qint64 numberOfPages() const override { return 100; }
    Platform::Async<void> prepareMetadata() override { co_return; }
    Platform::Async<ImageResultPtr> loadComicCover(bool decoded) override { return loadComicPage(0, decoded); }
    Platform::Async<ImageResultPtr> loadComicPage(qint64 index, bool) override {
        co_await Platform::MainActor::shared().enter();
        ++loads;
        if (gate) {
            co_await gate->wait();
        }
        if (index < 0 || index >= numberOfPages()) {
            throw ComicPageLoadError::pageIndexIsOutOfBounds(index, numberOfPages());
        }
        const QImage pixels = pagesWithoutPixels ? QImage() : page(index);
        co_return ImageResult::make(Platform::Image(pixels), true, ImageResult::LoadMode::extraction);
    }

    QImage page(qint64 index) const {
        QImage image(pageSize, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(index * 37 % 360), 200, 200));
        return image;
    }
};

/// A page request running as a task of its own on the main actor.
inline Platform::Task<ImageResultPtr> requestPage(std::shared_ptr<ComicPageImageProvider> provider, qint64 index,
                                                  std::optional<Platform::TaskPriority> priority = std::nullopt,
                                                  bool cacheResult = true) {
    auto body = [provider, index, cacheResult] { return provider->loadComicPage(index, cacheResult, false); };
    return Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(), body, priority);
}

inline Platform::Task<ImageResultPtr> requestThumbnail(std::shared_ptr<ComicPageImageProvider> provider, qint64 index,
                                                       ThumbnailType type) {
    auto body = [provider, index, type] { return provider->loadComicPageThumbnail(index, type); };
    return Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(), body);
}

/// Runs the main actor's queued jobs, so that every started request has reached its first wait.
inline void settle() {
    while (Platform::MainExecutor::shared().drain()) {
    }
}

/// Whether waiting on the task ends in a cancellation error.
inline bool endsCancelled(const Platform::Task<ImageResultPtr>& task) {
    try {
        Platform::blockingWait(task);
    } catch (const Platform::CancellationError&) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace ComicPageGeneration::Testing
