// A book's SVG cover is drawn by the host from the SVG's own bytes: nothing an <image> names
// outside them is opened (a picture of the user's, a FIFO), and a picture embedded in it is
// drawn only when it passes the checks the same picture gets alone.

#include "CoverFixtures.h"
#include "TestEPUB.h"

#include <Platform/Testing/ImageFixtures.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QColor coverRed(255, 0, 0);
const QColor privateGreen(0, 200, 0);
const QColor pageBlue(40, 40, 200);

// An <image> over the SVG's `left` to `right` (of its 300 units of width).
QByteArray imageOver(const QString& href, int left = 0, int right = 300) {
    return Platform::Testing::svgImage(href.toUtf8(), QRect(left, 0, right - left, 400));
}

QString dataURI(const QByteArray& picture, const char* type) {
    return QString::fromLatin1(Platform::Testing::dataURI(picture, QByteArray("image/") + type));
}

// A book whose cover is the SVG, and whose first page, which would stand in for a cover that
// fails, is blue.
void writeBook(const QString& path, const QByteArray& svg) {
    using namespace ComicEPUBSupport::Testing;
    TestBook book;
    book.manifest = {item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), QStringLiteral("application/xhtml+xml")),
                     item(QStringLiteral("page"), QStringLiteral("page.jpg"), QStringLiteral("image/jpeg")),
                     item(QStringLiteral("cover"), QStringLiteral("cover.svg"), QStringLiteral("image/svg+xml"),
                          QStringLiteral("cover-image"))};
    book.spine = {QStringLiteral("p1")};
    book.files = {{QStringLiteral("OEBPS/p1.xhtml"), imagePage(QStringLiteral("page.jpg"))},
                  {QStringLiteral("OEBPS/page.jpg"), VisperoTesting::solidPage(pageBlue)},
                  {QStringLiteral("OEBPS/cover.svg"), svg}};
    writeEPUB(path, book);
}

struct SVGCover {
    const char* name;
    QByteArray inner;
    QColor expected;
    double x = 0.5; // where the colour is looked at, as a fraction of the width
};

} // namespace

TEST(VisperoThumbnailer, DrawsABooksSVGCoverFromItsOwnBytesAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString privatePicture = folder.filePath(QStringLiteral("private.png"));
    VisperoTesting::writeFile(privatePicture, VisperoTesting::solidPage(privateGreen, QSize(300, 400), "png"));
    // Nobody ever writes to it: a host that opened it would wait until its own limit.
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QImage green(QSize(400, 600), QImage::Format_RGB32);
    green.fill(privateGreen);
    const QByteArray scans = Platform::Testing::withLastScanRepeated(Platform::Testing::progressiveJPEG(green), 1990);
    ASSERT_FALSE(scans.isEmpty());
    // Each within the checks alone; together past the 40 million pixels an SVG's pictures may
    // have: the first is drawn over the left half, the second left out of the right half.
    const QByteArray twoLarge =
        imageOver(dataURI(Platform::Testing::flatGreyPNG(5600, 0), "png"), 0, 150) +
        imageOver(dataURI(Platform::Testing::flatGreyPNG(5600, 255), "png"), 150, 300);

    const SVGCover covers[] = {
        {"a picture by absolute path", imageOver(privatePicture), coverRed},
        {"a picture by a path relative to the working folder", imageOver(QStringLiteral("private.png")), coverRed},
        {"a picture by file URL", imageOver(QUrl::fromLocalFile(privatePicture).toString()), coverRed},
        {"a FIFO", imageOver(fifo), coverRed},
        // Given alone, either picture is refused from its header (scans; pixels the read takes).
        {"an embedded JPEG of 2,000 scans", imageOver(dataURI(scans, "jpeg")), coverRed},
        {"the second of two embedded PNGs of 5600 x 5600 pixels", twoLarge, coverRed, 0.75},
        {"the first of two embedded PNGs of 5600 x 5600 pixels", twoLarge, Qt::black, 0.25},
        // An embedded picture that passes every check is drawn as before.
        {"an embedded picture", imageOver(dataURI(VisperoTesting::solidPage(privateGreen, QSize(30, 40), "png"), "png")),
         privateGreen},
    };
    for (const SVGCover& cover : covers) {
        SCOPED_TRACE(cover.name);
        const QString book = folder.filePath(QStringLiteral("book.epub"));
        writeBook(book, Platform::Testing::redSVG(QSize(300, 400), cover.inner));
        const QString output = folder.filePath(QStringLiteral("cover.png"));
        QFile::remove(output);
        // Run from the test's folder, where a relative path in the SVG would lead. Should the
        // host wait on what the cover names, its own wall limit ends it, with another status.
        const VisperoTesting::ThumbnailerRun ending = VisperoTesting::runThumbnailer(book, output, 128, folder.path());
        EXPECT_EQ(ending.exitCode, 0);
        EXPECT_EQ(ending.errorLines, QStringList());
        const QImage picture(output, "PNG");
        if (picture.isNull()) {
            ADD_FAILURE() << "no picture";
            continue;
        }
        const QColor colour = VisperoTesting::colourAt(picture, cover.x, 0.5);
        EXPECT_TRUE(VisperoTesting::isNear(colour, cover.expected)) << qPrintable(colour.name());
    }
}
