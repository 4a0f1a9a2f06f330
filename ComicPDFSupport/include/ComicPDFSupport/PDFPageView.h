#pragma once

#include <ComicPDFSupport/ComicPDFSupport.h>
#include <ComicPDFSupport/PDFContentView.h>

#include <QWidget>

#include <optional>

namespace ComicPDFSupport {

/// One page of a PDF document on screen: hosts a `PDFContentView` reaching 1 point past
/// each edge, and `goTo` shows a page and returns once it has been displayed (or after the
/// content view's 2-second fall-back). Main thread.
class PDFPageView : public QWidget {
public:
    explicit PDFPageView(QWidget* parent = nullptr);

    /// Made on first use; owned by this view.
    PDFContentView* contentView();
    /// Kept for callers (the shown page's number); `clear()` forgets it.
    std::optional<int> pageNumber;

    std::shared_ptr<PDFPage> currentPage() { return contentView()->currentPage(); }
    /// The current page's crop box as shown after its rotation; none without a page.
    std::optional<QRectF> currentCorrectlyRotatedPage();
    std::shared_ptr<PDFDocument> document() { return contentView()->pdfDocument(); }
    /// Hands a new document to the content view; the one already shown is left alone.
    void setDocument(std::shared_ptr<PDFDocument> document);

    QPdfView::PageMode displayMode() { return contentView()->pageMode(); }
    void setDisplayMode(QPdfView::PageMode mode) { contentView()->setPageMode(mode); }
    PDFContentView::DisplayDirection displayDirection() { return contentView()->displayDirection(); }
    void setDisplayDirection(PDFContentView::DisplayDirection direction) { contentView()->setDisplayDirection(direction); }
    Fundrel::PDFDisplayBox displayBox() { return contentView()->displayBox(); }
    void setDisplayBox(Fundrel::PDFDisplayBox box) { contentView()->setDisplayBox(box); }
    bool pageShadowsEnabled() { return contentView()->pageShadowsEnabled(); }
    void setPageShadowsEnabled(bool enabled) { contentView()->enablePageShadows(enabled); }
    bool displaysPageBreaks() { return contentView()->displaysPageBreaks(); }
    void setDisplaysPageBreaks(bool breaks) { contentView()->setDisplaysPageBreaks(breaks); }
    bool autoScales() { return contentView()->autoScales(); }
    void setAutoScales(bool autoScales) { contentView()->setAutoScales(autoScales); }

    /// Places the content view in this view.
    void setupContentView();
    /// Shows `page`; the content view becomes visible once it is displayed. Fails only with
    /// the cancellation error when a newer page supersedes it.
    Platform::Async<void> goTo(std::shared_ptr<PDFPage> page);
    /// Takes the content view off screen (the document stays) and forgets the page number.
    void clear();
    bool isContentViewAttached() const { return m_attached; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContentView();
    PDFContentView* m_contentView = nullptr;
    bool m_attached = false;
};

} // namespace ComicPDFSupport
