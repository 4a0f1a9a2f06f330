// The host refuses at once what it cannot draw within its limits: pictures too large for its
// memory, read from their headers, and files that are neither a readable archive nor a PDF.

#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestEPUB.h"
#include "TestPDF.h"

#include <Platform/Testing/ImageFixtures.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using FilePacking::Testing::TestEntry;

namespace {

// A small JPEG whose frame header claims `side` × `side` pixels of full colour resolution
// stored in several scans (progressive): what a decoder holds, its coefficients whatever the
// size it reads, comes from that header.
QByteArray squareProgressiveJPEGHeader(int side) {
    QByteArray jpeg = VisperoTesting::solidPage(Qt::blue, QSize(16, 16));
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    EXPECT_GE(frame, 0);
    jpeg[frame + 1] = '\xc2';
    // The first component (luma) sampled as the others: no colour is subsampled.
    EXPECT_EQ(jpeg[frame + 9], 3);
    jpeg[frame + 11] = '\x11';
    qToBigEndian<quint16>(quint16(side), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(side), jpeg.data() + frame + 7);
    return jpeg;
}

} // namespace

TEST(VisperoThumbnailer, RefusesAPageTooLargeForItsMemoryFromTheHeader) {
    QTemporaryDir folder;
    const QByteArray png = Platform::Testing::flatGreyPNG(16000, 0, true);
    const QByteArray jpeg = squareProgressiveJPEGHeader(16000);
    const QString zipPNG = folder.filePath(QStringLiteral("png.cbz"));
    FilePacking::Testing::writeZip(zipPNG, {{QStringLiteral("000.png"), png}});
    const QString sevenZipPNG = folder.filePath(QStringLiteral("png.cb7"));
    FilePacking::Testing::write7z(sevenZipPNG, {{QStringLiteral("000.png"), png}});
    const QString rarPNG = folder.filePath(QStringLiteral("png.cbr"));
    FilePacking::Testing::writeRar4(rarPNG, {{QStringLiteral("000.png"), png}});
    const QString zipJPEG = folder.filePath(QStringLiteral("jpeg.cbz"));
    FilePacking::Testing::writeZip(zipJPEG, {{QStringLiteral("000.jpg"), jpeg}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    // The host's memory limit (about a gibibyte) leaves too little for such a page, however
    // small it is read: its load ends in the memory guard's error (an unexpected one for the
    // load), not in a time limit.
    for (const QString& input : {zipPNG, sevenZipPNG, rarPNG, zipJPEG}) {
        SCOPED_TRACE(qPrintable(input));
        const VisperoTesting::ThumbnailerRun ending = VisperoTesting::runThumbnailer(input, output);
        EXPECT_EQ(ending.exitCode, 1);
        EXPECT_EQ(ending.errorLines,
                  QStringList(QStringLiteral("vispero-thumbnailer: %1: ComicPageGeneration.ComicPageLoadError error 4")
                                  .arg(input)));
        EXPECT_FALSE(QFile::exists(output));
    }
}

// A picture refused from its header ends an EPUB whose cover it is as it ends a comic whose
// first page it is, at once: the book's full road (which decodes every scan before it guards
// the picture) and its page 0 are not tried after the thumbnail read.
TEST(VisperoThumbnailer, RefusesABooksCoverFromItsHeaderAsAComicsPage) {
    QTemporaryDir folder;
    QImage picture(400, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QByteArray progressive = Platform::Testing::progressiveJPEG(picture); // 10 scans
    ASSERT_FALSE(progressive.isEmpty());
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    const QString scansError = QStringLiteral("ComicPageGeneration.ComicPageLoadError error 5");
    const QByteArray scans = Platform::Testing::withLastScanRepeated(progressive, 190);
    // Given alone, a picture of too many scans is refused with the same error.
    struct Picture {
        QString name;
        QByteArray jpeg;
        QString error;
        bool alsoAlone;
    };
    QList<Picture> pictures = {
        {QStringLiteral("scans"), scans, scansError, true},
        {QStringLiteral("memory"), squareProgressiveJPEGHeader(16000),
         QStringLiteral("ComicPageGeneration.ComicPageLoadError error 4"), false},
    };
    // Scans that libjpeg finds behind bytes it steps over are counted all the same.
    for (const auto& [way, hidden] : Platform::Testing::withBytesBetweenMarkers(scans)) {
        pictures.append({QStringLiteral("scans behind ") + way, hidden, scansError, true});
    }
    for (const auto& [name, jpeg, error, alsoAlone] : pictures) {
        SCOPED_TRACE(qPrintable(name));
        const QString comic = folder.filePath(name + QStringLiteral(".cbz"));
        FilePacking::Testing::writeZip(comic, {{QStringLiteral("000.jpg"), jpeg}});
        // A first page that draws, after the cover.
        ComicEPUBSupport::Testing::TestBook book;
        book.manifest = {ComicEPUBSupport::Testing::item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"),
                                                         QStringLiteral("application/xhtml+xml")),
                         ComicEPUBSupport::Testing::item(QStringLiteral("page"), QStringLiteral("page.jpg"),
                                                         QStringLiteral("image/jpeg")),
                         ComicEPUBSupport::Testing::item(QStringLiteral("cover"), QStringLiteral("cover.jpg"),
                                                         QStringLiteral("image/jpeg"), QStringLiteral("cover-image"))};
        book.spine = {QStringLiteral("p1")};
        book.files = {{QStringLiteral("OEBPS/p1.xhtml"), ComicEPUBSupport::Testing::imagePage(QStringLiteral("page.jpg"))},
                      {QStringLiteral("OEBPS/page.jpg"), VisperoTesting::solidPage(Qt::red)},
                      {QStringLiteral("OEBPS/cover.jpg"), jpeg}};
        const QString epub = folder.filePath(name + QStringLiteral(".epub"));
        ComicEPUBSupport::Testing::writeEPUB(epub, book);
        QStringList inputs = {comic, epub};
        if (alsoAlone) {
            inputs.append(folder.filePath(name + QStringLiteral(".jpg")));
            VisperoTesting::writeFile(inputs.constLast(), jpeg);
        }
        for (const QString& input : inputs) {
            SCOPED_TRACE(qPrintable(input));
            const VisperoTesting::ThumbnailerRun ending = VisperoTesting::runThumbnailer(input, output);
            EXPECT_EQ(ending.exitCode, 1);
            EXPECT_EQ(ending.errorLines.join(u'\n').toStdString(),
                      QStringLiteral("vispero-thumbnailer: %1: %2").arg(input, error).toStdString());
            EXPECT_FALSE(QFile::exists(output));
        }
    }
}

TEST(VisperoThumbnailer, DrawsAPageTooLargeForItsMemoryFromAReducedRead) {
    // The same page with its rows read one after the other: read at a reduced size, it is drawn.
    QTemporaryDir folder;
    const QString comic = folder.filePath(QStringLiteral("png.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("000.png"), Platform::Testing::flatGreyPNG(16000, 0)}});
    const QString output = folder.filePath(QStringLiteral("cover.png"));
    const VisperoTesting::ThumbnailerRun ending = VisperoTesting::runThumbnailer(comic, output);
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(ending.errorLines, QStringList());
    EXPECT_EQ(QImage(output).size(), QSize(64, 64));
}

TEST(VisperoThumbnailer, RefusesAComicOrBookFollowedByJunkWithoutTakingItForAPDF) {
    // The ZIP readers look for an archive's end in its last 64 KiB and give up; a PDF follows
    // the zeros, but one that no PDF reader takes for one (its header is not in the first
    // kilobyte). The file is refused with the error of its own format.
    QTemporaryDir folder;
    const QByteArray tail =
        QByteArray(1 << 17, '\0') + ComicPageGeneration::Testing::makePDF({{QRectF(0, 0, 60, 90), std::nullopt, 0}});
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    ComicEPUBSupport::Testing::TestBook book;
    book.manifest = {ComicEPUBSupport::Testing::item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"),
                                                     QStringLiteral("application/xhtml+xml"))};
    book.spine = {QStringLiteral("p1")};
    book.files = {{QStringLiteral("OEBPS/p1.xhtml"), ComicEPUBSupport::Testing::textPage(QStringLiteral("Hello"))}};
    const QString epub = folder.filePath(QStringLiteral("book.epub"));
    ComicEPUBSupport::Testing::writeEPUB(epub, book);
    const QString output = folder.filePath(QStringLiteral("cover.png"));

    const QList<std::pair<QString, QString>> cases = {
        {comic, QStringLiteral("ComicPageExtraction.ZIPFileExtractorError error 3")},
        {epub, QStringLiteral("ComicEPUBSupport.ePUBFileDecompressor.Error error 1: The file is not a book that can be "
                              "opened")},
    };
    for (const auto& [input, error] : cases) {
        SCOPED_TRACE(qPrintable(input));
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(tail), tail.size());
        file.close();
        const VisperoTesting::ThumbnailerRun ending = VisperoTesting::runThumbnailer(input, output);
        EXPECT_EQ(ending.exitCode, 1);
        EXPECT_EQ(ending.errorLines, QStringList(QStringLiteral("vispero-thumbnailer: %1: %2").arg(input, error)));
        EXPECT_FALSE(QFile::exists(output));
    }
}
