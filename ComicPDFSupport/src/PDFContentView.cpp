#include <ComicPDFSupport/PDFContentView.h>

#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Error.h>

#include <QPainter>
#include <QPdfPageNavigator>

namespace ComicPDFSupport {

PDFContentView::PDFContentView(QWidget* parent) : QPdfView(parent) {
    setFocusPolicy(Qt::NoFocus);
    // QtPdf's view has no visible-pages notice: the page its navigator shows (a jump, a
    // scroll past a page, another document) is the visible page, and every change of it is
    // one notice, whether or not the view has drawn the page yet (a hidden view draws none,
    // and a page drawn before comes from the view's cache without a new picture). Queued, so
    // that the view has followed the navigator first.
    const auto pagesMayHaveChanged = [this] {
        QMetaObject::invokeMethod(this, [this] { noticeVisiblePages(); }, Qt::QueuedConnection);
    };
    connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, pagesMayHaveChanged);
    connect(this, &QPdfView::documentChanged, this, [this, pagesMayHaveChanged] {
        m_visibleDocument = nullptr; // a new document may take the address of the last one
        pagesMayHaveChanged();
    });
}

void PDFContentView::noticeVisiblePages() {
    const QPdfDocument* shown = document();
    const int page = shown ? pageNavigator()->currentPage() : -1;
    if (shown == m_visibleDocument && page == m_visiblePage) {
        return;
    }
    m_visibleDocument = shown;
    m_visiblePage = page;
    if (shown) {
        visiblePagesChanged();
    }
}

PDFContentView::~PDFContentView() {
    *m_alive = false;
    if (m_fallBackTask) {
        m_fallBackTask->cancel();
    }
    // A waiting render ends rather than waiting for a view that is gone.
    cancelRendering();
}

void PDFContentView::setPDFDocument(std::shared_ptr<PDFDocument> document) {
    m_document = std::move(document);
    setDocument(m_document ? &m_document->pdf() : nullptr);
}

std::shared_ptr<PDFPage> PDFContentView::currentPage() const {
    return m_document ? m_document->page(pageNavigator()->currentPage()) : nullptr;
}

void PDFContentView::setDisplaysPageBreaks(bool breaks) {
    setPageSpacing(breaks ? 3 : 0);
}

Platform::Async<void> PDFContentView::render(std::shared_ptr<PDFPage> page) {
    co_await Platform::MainActor::shared().enter();
    const auto alive = m_alive;
    const int index = page ? page->index() : -1;
    if (page && page == currentPage()) {
        m_logger.debug(QStringLiteral("Page %ld already rendered"), index);
        co_return;
    }
    m_logger.debug(QStringLiteral("Go to page %ld"), index);
    cancelRendering();

    auto fallBack = [this, alive]() -> Platform::Async<void> {
        if (!*alive) {
            co_return;
        }
        try {
            co_await Platform::sleep(2.0);
        } catch (...) {
            co_return;
        }
        co_await Platform::MainActor::shared().enter();
        if (Platform::isCurrentTaskCancelled() || !*alive) {
            co_return;
        }
        completeRendering();
    };
    const auto task = Platform::Task<void>::on(Platform::MainActor::shared(), fallBack);
    m_fallBackTask = task;
    m_fallBackCompletionTask = Utilities::TaskStorage<void>::make(task);

    // Named first: g++ 12 mishandles a capturing lambda made inside a co_await expression.
    auto body = [this, index](Platform::CheckedThrowingContinuation<void> continuation) {
        m_renderComplete = continuation;
        pageNavigator()->jump(std::max(index, 0), QPointF(), 0);
    };
    co_await Platform::withCheckedThrowingContinuation<void>("render(page:)", body);
}

void PDFContentView::visiblePagesChanged() {
    const auto page = currentPage();
    m_logger.debug(QStringLiteral("Visible page changed %ld"), page ? page->index() : -1);
    completeRendering();
}

std::optional<Platform::CheckedThrowingContinuation<void>> PDFContentView::takeRenderWait() {
    auto continuation = std::exchange(m_renderComplete, std::nullopt);
    if (!continuation) {
        return std::nullopt;
    }
    // The wait ends one way or the other: its fallbacks are no longer needed.
    if (m_fallBackCompletionTask) {
        m_fallBackCompletionTask->cancel();
        m_fallBackCompletionTask.reset();
    }
    if (m_fallBackTask) {
        std::exchange(m_fallBackTask, std::nullopt)->cancel();
    }
    return continuation;
}

void PDFContentView::completeRendering() {
    if (const auto continuation = takeRenderWait()) {
        continuation->resume();
    }
}

void PDFContentView::cancelRendering() {
    if (const auto continuation = takeRenderWait()) {
        continuation->resumeThrowing(Platform::CancellationError());
    }
}

void PDFContentView::setAlpha(double alpha) {
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    viewport()->update();
}

// Translucency is a cover in the window's colour over the drawn page: an opacity effect
// would keep QtPdf's view from drawing, and so from asking for its pages' pictures.
void PDFContentView::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    if (m_alpha < 1) {
        QPainter painter(viewport());
        QColor cover = palette().color(QPalette::Window);
        cover.setAlphaF(1 - m_alpha);
        painter.fillRect(viewport()->rect(), cover);
    }
}

} // namespace ComicPDFSupport
