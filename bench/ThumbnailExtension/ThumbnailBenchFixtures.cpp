// Writes the comparison's fixtures that Debian's tools cannot make.
//
//   thumbnail-bench-fixtures rar OUTPUT.cbr PAGE.jpg COUNT   a RAR 4 comic of COUNT copies of PAGE
//   thumbnail-bench-fixtures pdf OUTPUT.pdf COUNT            a PDF of COUNT A4 pages

#include "TestArchives.h"
#include "TestPDF.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <exception>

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
                entries.append({QStringLiteral("page-%1.jpg").arg(i, 3, 10, QLatin1Char('0')), data});
            }
            FilePacking::Testing::writeRar4(QString::fromLocal8Bit(argv[2]), entries);
            return 0;
        }
        if (mode == QStringLiteral("pdf") && argc == 4) {
            QList<ComicPageGeneration::Testing::TestPDFPage> pages;
            for (int i = 0; i < QString::fromLocal8Bit(argv[3]).toInt(); ++i) {
                pages.append({QRectF(0, 0, 595, 842), QRectF(20, 20, 555, 802), 0});
            }
            QFile file(QString::fromLocal8Bit(argv[2]));
            if (!file.open(QIODevice::WriteOnly) || file.write(ComicPageGeneration::Testing::makePDF(pages)) < 0) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: thumbnail-bench-fixtures rar OUTPUT PAGE COUNT | pdf OUTPUT COUNT\n");
    return 2;
}
