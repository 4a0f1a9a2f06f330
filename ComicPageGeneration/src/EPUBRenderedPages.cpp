/*
 * Turns one spine item of a book into a picture: the item is loaded into a page view, the view is
 * sized to the page, and a snapshot is taken. loadRenderedPage puts each request in a task that
 * first looks at the one in m_previousTask, then calls renderPage to do the drawing. The view
 * comes from a process-wide maker, so setEPUBRenderingPageMaker has to run before a page can be
 * drawn.
 */
#include <ComicPageGeneration/EPUBImageGenerator.h>

#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include <Fundrel/ImageMemoryGuard.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>

#include <limits>

// Pages drawn off screen (`ePUB` mode): one page view per generator, one page at a time.
namespace ComicPageGeneration {

namespace {

// The static is built on the first call, so a maker can be installed during another file's static
// initialisation.
EPUBRenderingPageMaker& installedMaker() {
    static EPUBRenderingPageMaker maker;
    return maker;
}

// A step on the page view, in a main-actor task of its own that the caller's cancellation
// reaches.
template <class T, class F>
Platform::Async<T> onPageView(F step) {
    const auto task = Platform::Task<T>::on(Platform::MainActor::shared(), std::move(step));
    co_return co_await task.cancellableValue();
}

} // namespace

void setEPUBRenderingPageMaker(EPUBRenderingPageMaker maker) {
    installedMaker() = std::move(maker);
}

std::shared_ptr<EPUBRenderingPage> makeEPUBRenderingPage() {
    return installedMaker() ? installedMaker()() : nullptr;
}

std::shared_ptr<EPUBRenderingPage> EPUBImageGenerator::renderingPage() {
    // A null view is not remembered as a result: the next load asks the maker again, so one
    // installed late still takes effect.
    if (!m_renderingPage) {
        m_renderingPage = makeEPUBRenderingPage();
    }
    return m_renderingPage;
}

Platform::Async<ImageResultPtr> EPUBImageGenerator::loadRenderedPage(qint64 index) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    std::exception_ptr failure;
    try {
        co_await prepareMetadata();
        Platform::checkCancellation();
        // Read here and replaced below with no suspension in between, so two loads on the main
        // actor cannot pick the same predecessor. With loads 3, 4 and 5 pending and none
        // cancelled, 5 waits for 4 and 4 waits for 3.
        const std::optional<PreviousTask> previous = m_previousTask;
        // The generator stores the task in m_previousTask; a strong capture in its body would make
        // the two own each other.
        std::weak_ptr<EPUBImageGenerator> weak = self;
        auto body = [weak, previous, index]() -> Platform::Async<ImageResultPtr> {
            Platform::checkCancellation();
            if (previous && !previous->task.isFinished() && !previous->task.isCancelled()) {
                try {
                    (void)co_await previous->task.cancellableValue();
                } catch (...) {
                    // Only its end matters here.
                }
            }
            Platform::checkCancellation();
            const auto generator = weak.lock();
            if (!generator) {
                throw Platform::CancellationError();
            }
            ImageResultPtr result = co_await generator->renderPage(index);
            Platform::checkCancellation();
            co_return result;
        };
        const auto task = Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(), body);
        m_previousTask = PreviousTask{task, index};
        ImageResultPtr result = co_await task.cancellableValue();
        Platform::checkCancellation();
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    detail::throwPageLoadFailure(m_logger, index, failure);
}

// Runs must not overlap: the view is shared, and this method suspends several times between the
// reset and the snapshot.
Platform::Async<ImageResultPtr> EPUBImageGenerator::renderPage(qint64 index) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();
    const std::shared_ptr<EPUBRenderingPage> page = renderingPage();
    if (!page) {
        throw Error::unableToAcquireRenderingPage();
    }
    Platform::checkCancellation();

    // Clears what the previous page left, so that its content and size do not carry over into this
    // one.
    auto reset = [page] {
        page->setFrame(QRectF(0, 0, 500, 500));
        page->clear();
        page->layoutNow();
    };
    co_await onPageView<void>(reset);

    // The range check comes before the narrowing to int: 4294967296 would otherwise become 0 and
    // draw the first page.
    const zEREZed::ePUB::ResourcePtr resource =
        index >= 0 && index <= std::numeric_limits<int>::max() ? m_reader->book()->spineResource(int(index)) : nullptr;
    if (!resource) {
        throw Error::pageNotFound();
    }
    // The page view reads the document and what it links to from the book's folder.
    bool unpacked = true;
    // A handler cannot co_await, so the flag carries the failure past the return to the main
    // actor. Cancellation is rethrown to keep it distinct from a page that failed to load.
    try {
        (void)co_await m_reader->readEpub();
    } catch (const Platform::CancellationError&) {
        throw;
    } catch (...) {
        unpacked = false;
    }
    co_await Platform::MainActor::shared().enter();
    if (!unpacked) {
        throw Error::unableToLoadPage();
    }
    Platform::checkCancellation();
    // The view is given a number counted from one: index 0 passes 1.
    co_await page->setup(resource, index + 1, m_reader, false);
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();

    // The size returned is also the snapshot's rectangle, which keeps the capture equal to the
    // frame set here.
    auto fit = [page]() -> QSizeF {
        const std::optional<QSizeF> size = page->pageSize();
        if (page->pageStatus() != EPUBRenderingPage::Status::loaded || !size) {
            throw Error::unableToLoadPage();
        }
        // The size comes from the page: it must fit in memory before the view takes it on.
        Fundrel::checkImageFitsInMemory(*size, 1.0);
        page->setFrame(QRectF(QPointF(0, 0), *size));
        page->layoutNow();
        return *size;
    };
    const QSizeF size = co_await onPageView<QSizeF>(fit);

    // The page's last layout and paint settle before it is captured.
    co_await Platform::sleepFor(std::chrono::milliseconds(200));
    co_await Platform::MainActor::shared().enter();
    Platform::Image snapshot = co_await page->takeSnapshot(QRectF(QPointF(0, 0), size), std::nullopt);
    snapshot = co_await ImageSizeLimitFilter::limitImageMemory(std::move(snapshot), std::nullopt);
    co_await Platform::MainActor::shared().enter();
    Platform::checkCancellation();
    ImageResultPtr result = ImageResult::make(std::move(snapshot), true, ImageResult::LoadMode::extraction);
    Platform::checkCancellation();
    m_logger.debug(QStringLiteral("Task result %ld"), index);
    m_logger.debug(QStringLiteral("Page extracted %ld"), index);
    co_return result;
}

} // namespace ComicPageGeneration
