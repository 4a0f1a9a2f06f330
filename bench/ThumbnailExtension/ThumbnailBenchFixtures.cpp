// Writes the comparison's fixtures that Debian's tools cannot make.
//
//   thumbnail-bench-fixtures rar OUTPUT.cbr PAGE.jpg COUNT   a RAR 4 comic of COUNT copies of PAGE
//   thumbnail-bench-fixtures pdf OUTPUT.pdf COUNT            a PDF of COUNT A4 pages
//   thumbnail-bench-fixtures pdf OUTPUT.pdf COUNT PAGE.jpg   a PDF of COUNT pages showing PAGE,
//                                                            as a scanned comic has them

#include "TestArchives.h"
#include "TestPDF.h"

#include <QFile>
#include <QImageReader>
#include <QList>
#include <QString>

#include <cstdio>
#include <exception>

namespace {

// A PDF whose COUNT pages each draw the JPEG over the whole page (one image object, kept
// compressed with its DCT filter), 72 pixels to the inch.
QByteArray imagePDF(const QByteArray& jpeg, QSize size, int count) {
    // One pixel becomes one PDF unit. The same two numbers go into the drawing matrix, the image
    // dictionary and each page's MediaBox, and these must agree for the picture to fill the page.
    const QByteArray width = QByteArray::number(size.width());
    const QByteArray height = QByteArray::number(size.height());
    // An image is drawn into a unit square, which the matrix stretches to the page: a 2500 × 3800
    // JPEG gives "q 2500 0 0 3800 0 0 cm /Page Do Q".
    const QByteArray content = "q " + width + " 0 0 " + height + " 0 0 cm /Page Do Q";
    // An object's number is its place in this list plus one: the catalog is 1, the page tree 2,
    // the image 3. The references "2 0 R" and "3 0 R" are written out by hand, so these three must
    // keep their places. The page tree stays empty until the pages are known.
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                 "<< /Type /XObject /Subtype /Image /Width " + width + " /Height " + height +
                                     " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                                     QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream"};
    QByteArray kids;
    for (int i = 0; i < count; ++i) {
        // Each page takes two numbers, its own and its content stream's. With three objects in the
        // list the first page is 4 and its content 5, the next page 6 and 7. The content must
        // therefore be appended right after its page.
        const QByteArray page = QByteArray::number(objects.size() + 1);
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                       "] /Resources << /XObject << /Page 3 0 R >> >> /Contents " +
                       QByteArray::number(objects.size() + 2) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += page + " 0 R ";
    }
    // For two pages this gives "/Kids [4 0 R 6 0 R ] /Count 2".
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>";
    return ComicPageGeneration::Testing::pdfOfObjects(objects);
}

} // namespace

// Exits with 0 when the fixture is written, 1 when a file cannot be read or written or a helper
// throws, and 2 for wrong arguments.
int main(int argc, char* argv[]) {
    try {
        const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
        if (mode == QStringLiteral("rar") && argc == 5) {
            QFile page(QString::fromLocal8Bit(argv[3]));
            if (!page.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", argv[3]);
                return 1;
            }
            const QByteArray data = page.readAll();
            QList<FilePacking::Testing::TestEntry> entries;
            for (int i = 1; i <= QString::fromLocal8Bit(argv[4]).toInt(); ++i) {
                // Numbers are padded to three digits, as in page-007.jpg, so that sorting by name
                // keeps page order up to 999. The entries share one copy of the JPEG's bytes, as
                // QByteArray copies only on change.
                entries.append({QStringLiteral("page-%1.jpg").arg(i, 3, 10, QLatin1Char('0')), data});
            }
            FilePacking::Testing::writeRar4(QString::fromLocal8Bit(argv[2]), entries);
            return 0;
        }
        if (mode == QStringLiteral("pdf") && (argc == 4 || argc == 5)) {
            const int count = QString::fromLocal8Bit(argv[3]).toInt();
            QByteArray pdf;
            if (argc == 5) {
                QFile page(QString::fromLocal8Bit(argv[4]));
                // The size comes from the image reader, while the bytes are embedded as they are,
                // without recompressing. A file that is not a readable image gives an invalid
                // size, which isEmpty() catches below.
                const QSize size = QImageReader(QString::fromLocal8Bit(argv[4])).size();
                if (!page.open(QIODevice::ReadOnly) || size.isEmpty()) {
                    std::fprintf(stderr, "cannot read %s\n", argv[4]);
                    return 1;
                }
                pdf = imagePDF(page.readAll(), size, count);
            } else {
                QList<ComicPageGeneration::Testing::TestPDFPage> pages;
                for (int i = 0; i < count; ++i) {
                    // A4 in points, with a second rectangle 20 points inside each edge: 20 + 555 =
                    // 595 - 20 and 20 + 802 = 842 - 20.
                    pages.append({QRectF(0, 0, 595, 842), QRectF(20, 20, 555, 802), 0});
                }
                pdf = ComicPageGeneration::Testing::makePDF(pages);
            }
            QFile file(QString::fromLocal8Bit(argv[2]));
            if (!file.open(QIODevice::WriteOnly) || file.write(pdf) < 0) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Reached for an unknown mode and also for a known one with the wrong number of arguments,
    // such as rar without COUNT.
    std::fprintf(stderr, "usage: thumbnail-bench-fixtures rar OUTPUT PAGE COUNT | pdf OUTPUT COUNT [PAGE]\n");
    return 2;
}
