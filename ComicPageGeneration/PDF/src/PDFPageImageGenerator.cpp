#include <ComicPageGeneration/PDFPageImageGenerator.h>

#include <ComicPageGeneration/ImageSizeLimitFilter.h>

#include "PDFFile.h"
#include "PDFPageRendering.h"

#include <Fundrel/PDFPageBounds.h>
#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>

#include <QFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace ComicPageGeneration {

namespace {

// How many times poppler has reported a loop in a page tree on this thread.
thread_local int pageTreeLoops = 0;

// Poppler writes its complaints to standard error unless told otherwise: they go to the
// generator's debug log instead (the generator reports failures through its errors).
void routePopplerMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        poppler::set_debug_error_function(
            [](const std::string& message, void*) {
                if (message.find("Loop in Pages tree") != std::string::npos) {
                    ++pageTreeLoops;
                }
                static const Fundrel::Logger logger(QStringLiteral("ComicPageGeneration/PDFPageImageGenerator.cpp"),
                                                    QStringLiteral("PDFPageImageGenerator"));
                logger.debug(QStringLiteral("poppler: %s"), message);
            },
            nullptr);
    });
}

// True when the document's page tree holds a cycle (a node that lists itself or an
// ancestor): such a file is refused as damaged, wherever the cycle sits. Poppler checks for
// cycles while it walks the tree; asking for the last page makes it walk all of it. Call
// after routePopplerMessages, on the thread that asks.
bool pageTreeHasLoop(const poppler::document& document) {
    pageTreeLoops = 0;
    if (document.pages() > 0) {
        const std::unique_ptr<poppler::page> last(document.create_page(document.pages() - 1));
    }
    return pageTreeLoops > 0;
}

// PDF readers take a file as a PDF only when its header ("%PDF-") lies within its first 1024
// bytes. Poppler opens anything, rebuilding a cross-reference table from whatever it finds:
// over a file that is not a PDF (an archive its readers refused, followed by hundreds of
// megabytes of zeros) that means reading it all, to no end.
bool hasPDFHeader(const QString& filePath) {
    QFile file(filePath);
    return file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
}

} // namespace

qint64 PDFPageImageGenerator::Error::errorCode() const {
    switch (m_case) {
    case Case::pageAtIndexNotFound: return 0;
    case Case::unableToCreatePDFDocument: return 1;
    case Case::unableToRenderImage: return 2;
    case Case::unableToCreateCGPDFDocument: return 3;
    }
    return 0;
}

QString PDFPageImageGenerator::Error::caseLabel() const {
    switch (m_case) {
    case Case::unableToCreatePDFDocument: return QStringLiteral("unableToCreatePDFDocument");
    case Case::pageAtIndexNotFound: return QStringLiteral("pageAtIndexNotFound");
    case Case::unableToRenderImage: return QStringLiteral("unableToRenderImage");
    case Case::unableToCreateCGPDFDocument: return QStringLiteral("unableToCreateCGPDFDocument");
    }
    return {};
}

std::optional<QVariantMap> PDFPageImageGenerator::Error::transformableUserInfo() const {
    if (m_case == Case::pageAtIndexNotFound) {
        return QVariantMap{{QStringLiteral("pageIndex"), m_pageIndex}};
    }
    return std::nullopt;
}

std::shared_ptr<PDFPageImageGenerator> PDFPageImageGenerator::with(const CoreFileSystem::Path& path) {
    return path.secureRead(CoreFileSystem::NSFileCoordinatorReadingOptions::withoutChanges, [&path] {
        const QString filePath = path.absolutePath();
        if (!hasPDFHeader(filePath)) {
            throw Error(Error::Case::unableToCreatePDFDocument);
        }
        // One parse serves the page count, the boxes and the drawing.
        routePopplerMessages();
        std::unique_ptr<poppler::document> document(poppler::document::load_from_file(filePath.toStdString()));
        if (!document || document->is_locked() || pageTreeHasLoop(*document)) {
            throw Error(Error::Case::unableToCreatePDFDocument);
        }
        return std::make_shared<PDFPageImageGenerator>(std::make_shared<const detail::PDFFile>(std::move(document)));
    });
}

PDFPageImageGenerator::PDFPageImageGenerator(std::shared_ptr<const detail::PDFFile> document)
    : m_logger(QStringLiteral("ComicPageGeneration/PDFPageImageGenerator.cpp"), QStringLiteral("PDFPageImageGenerator"))
    , m_document(std::move(document))
    , m_numberOfPages(m_document->use([](const poppler::document& pdf) { return qint64(pdf.pages()); })) {}

PDFPageImageGenerator::~PDFPageImageGenerator() = default;

qint64 PDFPageImageGenerator::numberOfPages() const {
    return m_numberOfPages;
}

QSizeF PDFPageImageGenerator::renderSize(QSizeF boxSize, quint64 physicalMemory) {
    // Estimated in floating point, so that no page box overflows the estimate.
    const double estimate = std::ceil(boxSize.width() * boxSize.height()) * 4.0;
    const auto factor = ImageSizeLimitFilter::shrinkFactor(estimate, physicalMemory);
    if (!factor) {
        return boxSize;
    }
    return QSizeF(std::ceil(boxSize.width() * *factor), std::ceil(boxSize.height() * *factor));
}

std::optional<QRectF> PDFPageImageGenerator::rotatedCropBox(qint64 index) const {
    if (index < 0 || index >= numberOfPages()) {
        return std::nullopt;
    }
    return m_document->use([index](const poppler::document& document) -> std::optional<QRectF> {
        const std::unique_ptr<poppler::page> page(document.create_page(int(index)));
        if (!page) {
            return std::nullopt;
        }
        return Fundrel::rotatedBounds(*page, Fundrel::PDFDisplayBox::cropBox);
    });
}

Platform::Async<void> PDFPageImageGenerator::prepareMetadata() {
    co_await Platform::MainActor::shared().enter();
}

Platform::Async<ImageResultPtr> PDFPageImageGenerator::loadComicCover(bool decoded) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await loadComicPage(0, decoded);
}

Platform::Async<ImageResultPtr> PDFPageImageGenerator::loadComicPage(qint64 index, bool) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await detail::reportedPageLoad(m_logger, index, loadPage(index, QSize()));
}

Platform::Async<ImageResultPtr> PDFPageImageGenerator::loadComicThumbnailCover(QSize fittingPixelSize) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    co_return co_await detail::reportedPageLoad(m_logger, 0, loadPage(0, fittingPixelSize));
}

Platform::Async<ImageResultPtr> PDFPageImageGenerator::loadPage(qint64 index, QSize fittingSize) {
    auto self = shared_from_this();
    co_await Platform::MainActor::shared().enter();
    // Each page task first waits for the one started before it: loads run in order.
    const std::shared_ptr<PageTaskStorage> predecessor = m_previousTask;
    const std::weak_ptr<PDFPageImageGenerator> generator = self;
    const Fundrel::Logger logger = m_logger;
    auto body = [generator, predecessor, index, fittingSize, logger]() {
        return pageTaskBody(generator, predecessor, index, fittingSize, logger);
    };
    const PageTask task = PageTask::on(Platform::MainActor::shared(), body);
    m_previousTask = PageTaskStorage::make(task);
    m_previousIndex = index;
    ImageResultPtr result = co_await task.cancellableValue();
    Platform::checkCancellation();
    co_return result;
}

Platform::Async<ImageResultPtr> PDFPageImageGenerator::pageTaskBody(std::weak_ptr<PDFPageImageGenerator> generator,
                                                                    std::shared_ptr<PageTaskStorage> predecessor,
                                                                    qint64 index, QSize fittingSize,
                                                                    Fundrel::Logger logger) {
    if (predecessor) {
        try {
            co_await predecessor->currentTaskValue();
        } catch (...) {
            // The predecessor's failure is its own caller's business; only its end matters.
        }
    }
    std::exception_ptr failure;
    try {
        Platform::checkCancellation();
        std::shared_ptr<PDFPageImageGenerator> self = generator.lock();
        if (!self) {
            throw Platform::CancellationError();
        }
        const std::optional<QRectF> box = self->rotatedCropBox(index);
        if (!box) {
            throw Error::pageAtIndexNotFound(index);
        }
        Platform::checkCancellation();
        const std::optional<Platform::Image> image =
            co_await detail::renderPageImage(self->m_document, int(index), *box, fittingSize);
        if (!image) {
            throw Error(Error::Case::unableToRenderImage);
        }
        Platform::checkCancellation();
        co_return ImageResult::make(*image, true, ImageResult::LoadMode::extraction);
    } catch (...) {
        failure = std::current_exception();
    }
    detail::throwPageLoadFailure(logger, index, failure);
}

} // namespace ComicPageGeneration
