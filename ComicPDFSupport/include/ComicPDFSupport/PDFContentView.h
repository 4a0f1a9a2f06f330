#pragma once

#include <ComicPDFSupport/PDFDocument.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Logger.h>
#include <Utilities/TaskStorage.h>

#include <QMargins>
#include <QPdfView>

#include <memory>
#include <optional>

namespace ComicPDFSupport {

/// QtPdf's view with an awaitable page change: `render` goes to a page and returns once the
/// visible pages have changed, or after 2 seconds when they never do (the page shown is the
/// one asked for already, in another document). A newer `render` for another page ends the
/// waiting one with `Platform::CancellationError`. QtPdf's view has no visible-pages
/// notice: every change of the page its navigator shows, or of the document, stands in for
/// it, drawn yet or not. Main thread.
class PDFContentView final : public QPdfView {
public:
    enum class DisplayDirection { vertical, horizontal };

    explicit PDFContentView(QWidget* parent = nullptr);
    ~PDFContentView() override;

    std::shared_ptr<PDFDocument> pdfDocument() const { return m_document; }
    void setPDFDocument(std::shared_ptr<PDFDocument> document);
    /// The page shown; none without a document.
    std::shared_ptr<PDFPage> currentPage() const;

    Platform::Async<void> render(std::shared_ptr<PDFPage> page);
    /// What a change of the visible page does: logs it and ends the waiting render.
    void visiblePagesChanged();
    void completeRendering();
    void cancelRendering();
    bool isWaiting() const { return m_renderComplete.has_value(); }

    // Settings QtPdf's view lacks, kept here: the box is recorded for callers (QtPdf draws
    // each page whole), page breaks are the spacing between pages, shadows a flag.
    Fundrel::PDFDisplayBox displayBox() const { return m_displayBox; }
    void setDisplayBox(Fundrel::PDFDisplayBox box) { m_displayBox = box; }
    DisplayDirection displayDirection() const { return m_displayDirection; }
    void setDisplayDirection(DisplayDirection direction) { m_displayDirection = direction; }
    bool displaysPageBreaks() const { return pageSpacing() > 0; }
    void setDisplaysPageBreaks(bool breaks);
    bool pageShadowsEnabled() const { return m_pageShadows; }
    void enablePageShadows(bool enabled) { m_pageShadows = enabled; }
    bool autoScales() const { return zoomMode() == ZoomMode::FitInView; }
    void setAutoScales(bool autoScales) { setZoomMode(autoScales ? ZoomMode::FitInView : ZoomMode::Custom); }

    /// 0 hides the page, 1 shows it.
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    QMargins safeAreaInsets() const { return {}; }
    bool canBecomeFirstResponder() const { return false; }

private:
    Platform::Logger m_logger{QStringLiteral("ComicPDFSupport"), QStringLiteral("PDFContentView")};
    void paintEvent(QPaintEvent* event) override;
    /// Calls `visiblePagesChanged` when the document or the page shown is not the one seen last.
    void noticeVisiblePages();
    /// Takes the pending render wait, if any, and cancels its fallbacks.
    std::optional<Platform::CheckedThrowingContinuation<void>> takeRenderWait();

    std::shared_ptr<PDFDocument> m_document;
    double m_alpha = 1;
    const QPdfDocument* m_visibleDocument = nullptr;
    int m_visiblePage = -1;
    std::optional<Platform::CheckedThrowingContinuation<void>> m_renderComplete;
    std::shared_ptr<Utilities::TaskStorage<void>> m_fallBackCompletionTask;
    std::optional<Platform::Task<void>> m_fallBackTask;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Fundrel::PDFDisplayBox m_displayBox = Fundrel::PDFDisplayBox::cropBox;
    DisplayDirection m_displayDirection = DisplayDirection::vertical;
    bool m_pageShadows = true;
};

} // namespace ComicPDFSupport
