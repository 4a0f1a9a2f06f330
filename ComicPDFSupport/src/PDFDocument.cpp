/*
 * Reads a PDF with two libraries: QtPdf keeps it open for drawing, while poppler is used only
 * during open to work out the page boxes. The page method then makes page objects on request from
 * those stored boxes and keeps them, so that repeated calls give the same object.
 */
#include <ComicPDFSupport/PDFDocument.h>

#include <poppler-document.h>
#include <poppler-page.h>

namespace ComicPDFSupport {

std::shared_ptr<PDFPage> PDFPage::detached(QRectF bounds) {
    std::shared_ptr<PDFPage> page(new PDFPage());
    page->m_bounds.fill(bounds);
    return page;
}

int PDFPage::index() const {
    // A caller may hold a page longer than its document; the index then falls back to -1.
    return m_document.lock() ? m_index : -1;
}

std::shared_ptr<PDFDocument> PDFDocument::open(const QString& path) {
    std::unique_ptr<poppler::document> boxes(poppler::document::load_from_file(path.toStdString()));
    if (!boxes || boxes->is_locked()) {
        return nullptr;
    }
    std::shared_ptr<PDFDocument> document(new PDFDocument());
    if (document->m_pdf.load(path) != QPdfDocument::Error::None) {
        return nullptr;
    }
    // Should the libraries disagree on the number of pages, the smaller count keeps each index
    // valid in both.
    const int count = std::min(boxes->pages(), document->m_pdf.pageCount());
    for (int index = 0; index < count; ++index) {
        std::unique_ptr<poppler::page> page(boxes->create_page(index));
        std::array<QRectF, 5> bounds{};
        if (page) {
            for (size_t box = 0; box < bounds.size(); ++box) {
                bounds[box] = Fundrel::rotatedBounds(*page, Fundrel::PDFDisplayBox(box));
            }
        }
        // A page poppler could not create still takes its slot, with empty boxes, so that
        // positions keep matching page indexes.
        document->m_bounds.push_back(bounds);
    }
    return document;
}

std::shared_ptr<PDFPage> PDFDocument::page(int index) {
    if (index < 0 || index >= pageCount()) {
        return nullptr;
    }
    auto& page = m_pages[index];
    if (!page) {
        page.reset(new PDFPage());
        // A weak link, because the document's map owns the page and a strong one would keep both
        // alive for good.
        page->m_document = weak_from_this();
        page->m_index = index;
        page->m_bounds = m_bounds[size_t(index)];
    }
    return page;
}

} // namespace ComicPDFSupport
