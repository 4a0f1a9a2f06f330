/*
 * Builds small uncompressed PDF files as bytes. makePDF turns page descriptions into object
 * bodies, and pdfOfObjects numbers these by their place in the list and adds the cross-reference
 * table and trailer. References are written before the numbering happens, so the order of the list
 * must match them.
 */
#include "TestPDF.h"

#include <QString>

namespace ComicPageGeneration::Testing {

namespace {

// Fixed notation, because PDF numbers cannot have an exponent.
QByteArray number(double value) {
    return QByteArray::number(value, 'f', 2);
}

QByteArray box(const QRectF& rect) {
    return "[" + number(rect.left()) + " " + number(rect.top()) + " " + number(rect.right()) + " " +
           number(rect.bottom()) + "]";
}

QByteArray fill(const char* colour, const QRectF& rect) {
    return QByteArray(colour) + " rg " + number(rect.x()) + " " + number(rect.y()) + " " + number(rect.width()) + " " +
           number(rect.height()) + " re f\n";
}

// Blue outside the crop box, red inside it, and a green square at the visible origin that shows
// which way the page is turned.
QByteArray content(const TestPDFPage& page) {
    const QRectF visible = page.cropBox.value_or(page.mediaBox);
    const double side = visible.width() / 5;
    QByteArray stream = fill("0 0 1", page.mediaBox);
    if (page.cropBox) {
        stream += fill("1 0 0", *page.cropBox);
    }
    return stream + fill("0 1 0", QRectF(visible.x(), visible.y(), side, side));
}

} // namespace

QByteArray makePDF(const QList<TestPDFPage>& pages) {
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i) {
        // Page i is object 3 + 2i and its content 4 + 2i, after the catalog and the page tree.
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    }
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    for (int i = 0; i < pages.size(); ++i) {
        const TestPDFPage& page = pages[i];
        QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox " + box(page.mediaBox);
        if (page.cropBox) {
            dictionary += " /CropBox " + box(*page.cropBox);
        }
        if (page.rotate != 0) {
            dictionary += " /Rotate " + QByteArray::number(page.rotate);
        }
        dictionary += " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>";
        objects.append(dictionary);
        const QByteArray stream = content(page);
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }

    return pdfOfObjects(objects);
}

// The catalog must come first, since the trailer names object 1 as the root.
QByteArray pdfOfObjects(const QList<QByteArray>& objects) {
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // Each entry must be exactly 20 bytes, because readers find entries by position.
        pdf += QString::asprintf("%010lld 00000 n \n", static_cast<long long>(offset)).toLatin1();
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace ComicPageGeneration::Testing
