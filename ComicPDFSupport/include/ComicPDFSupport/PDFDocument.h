#pragma once

#include <Fundrel/PDFPageBounds.h>

#include <QPdfDocument>
#include <QRectF>
#include <QString>

#include <array>
#include <map>
#include <memory>

namespace ComicPDFSupport {

class PDFDocument;

/// One page of a document, one object per page (pages are told apart by identity), with
/// its boxes as shown after the page's rotation. Main thread.
class PDFPage {
public:
    /// A page that belongs to no document, with every box at `bounds`.
    static std::shared_ptr<PDFPage> detached(QRectF bounds);

    /// The page's index in its own document; -1 without one.
    int index() const;
    std::shared_ptr<PDFDocument> document() const { return m_document.lock(); }
    /// The box's bounds with width and height exchanged for a page turned by 90 or 270.
    QRectF rotatedBounds(Fundrel::PDFDisplayBox box) const { return m_bounds[size_t(box)]; }

private:
    friend class PDFDocument;
    PDFPage() = default;
    std::weak_ptr<PDFDocument> m_document;
    int m_index = -1;
    std::array<QRectF, 5> m_bounds{};
};

/// A PDF document as the page view shows it: QtPdf draws it; the page boxes and rotations,
/// which QtPdf does not give, are read once when it is opened. Main thread.
class PDFDocument : public std::enable_shared_from_this<PDFDocument> {
public:
    /// The document at `path`; null when it cannot be read.
    static std::shared_ptr<PDFDocument> open(const QString& path);

    QPdfDocument& pdf() { return m_pdf; }
    int pageCount() const { return int(m_bounds.size()); }
    /// The page at `index` (the same object on every call); null outside the document.
    std::shared_ptr<PDFPage> page(int index);

private:
    PDFDocument() = default;
    QPdfDocument m_pdf;
    std::vector<std::array<QRectF, 5>> m_bounds;
    std::map<int, std::shared_ptr<PDFPage>> m_pages;
};

} // namespace ComicPDFSupport
