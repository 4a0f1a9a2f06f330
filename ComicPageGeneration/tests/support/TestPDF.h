#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <optional>

namespace ComicPageGeneration::Testing {

/// One page of a test PDF. The media box is filled blue, the crop box (when given) red, and
/// a green square marks the crop box's (else the media box's) lower-left corner, a fifth of
/// its width wide, so that a test can tell how the page was turned.
struct TestPDFPage {
    QRectF mediaBox;
    std::optional<QRectF> cropBox;
    int rotate = 0;
};

/// A small PDF 1.4 file written by hand (catalog, page tree, pages with their content
/// streams, cross-reference table).
QByteArray makePDF(const QList<TestPDFPage>& pages);

/// A PDF 1.4 file of the given objects, numbered from 1 (object 1 the catalogue), with a valid
/// cross-reference table.
QByteArray pdfOfObjects(const QList<QByteArray>& objects);

} // namespace ComicPageGeneration::Testing
