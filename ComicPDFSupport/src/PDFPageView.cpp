/*
 * Hosts the content view, keeps it sized to this widget while attached and takes it off screen on
 * clear. When goTo finds it detached, it attaches it at alpha 0, waits for render and then makes
 * it opaque, so the old page does not show in between.
 */
#include <ComicPDFSupport/PDFPageView.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/UI/UIView.h>

#include <QPointer>

namespace ComicPDFSupport {

PDFPageView::PDFPageView(QWidget* parent) : QWidget(parent) {
    setupContentView();
}

PDFContentView* PDFPageView::contentView() {
    if (!m_contentView) {
        m_contentView = new PDFContentView(this);
        m_contentView->hide();
    }
    return m_contentView;
}

std::optional<QRectF> PDFPageView::currentCorrectlyRotatedPage() {
    const auto page = currentPage();
    return page ? std::optional<QRectF>(page->rotatedBounds(Fundrel::PDFDisplayBox::cropBox)) : std::nullopt;
}

void PDFPageView::setDocument(std::shared_ptr<PDFDocument> document) {
    // Compared by identity: a second copy opened from the same file counts as a new document.
    if (document == contentView()->pdfDocument()) {
        return;
    }
    contentView()->setPDFDocument(std::move(document));
}

void PDFPageView::placeContentView() {
    // A widget of 200 by 260 gives a content view of 202 by 262 placed at -1, -1.
    contentView()->setGeometry(rect().adjusted(-1, -1, 1, 1));
}

void PDFPageView::setupContentView() {
    m_attached = true;
    placeContentView();
    contentView()->show();
}

void PDFPageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // After clear the old geometry is left as it is; setupContentView places the view anew.
    if (m_attached) {
        placeContentView();
    }
}

Platform::Async<void> PDFPageView::goTo(std::shared_ptr<PDFPage> page) {
    co_await Platform::MainActor::shared().enter();
    // This widget may be destroyed while the coroutine is suspended below; the pointer is then
    // null and no member may be touched.
    QPointer<PDFPageView> self(this);
    if (!m_attached) {
        contentView()->setAlpha(0);
        setupContentView();
    }
    // When a newer page supersedes this one, the error leaves here and the alpha is not restored;
    // the newer call does that.
    co_await contentView()->render(std::move(page));
    co_await Platform::MainActor::shared().enter();
    if (!self) {
        co_return;
    }
    Platform::setBackgroundColor(contentView(), QColor(Qt::transparent));
    contentView()->setAlpha(1);
}

void PDFPageView::clear() {
    m_attached = false;
    contentView()->hide();
    contentView()->setAlpha(0);
    pageNumber.reset();
}

} // namespace ComicPDFSupport
