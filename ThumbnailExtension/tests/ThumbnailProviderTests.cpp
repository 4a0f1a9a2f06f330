/*
 * Runs the thumbnail provider on whole files and checks the picture or the error that comes back.
 * Archives, images and PDFs are written to a QTemporaryDir, or taken from a corpus that may be
 * absent, and go through thumbnailOf; expectPicture and expectError then unpack the outcome.
 * Pictures are judged by their exact size and by colours sampled at fractions of their width and
 * height, so a wrong page, crop or rotation shows up as a wrong colour. Two tests call replySize
 * directly to check the arithmetic of the fit without drawing.
 */
#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestPDF.h"

#include <Vispero/ThumbnailProvider.h>

#include <Platform/Testing/ImageFixtures.h>
#include <Platform/Testing/TestPaths.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace VisperoTesting;
using FilePacking::Testing::TestEntry;

namespace {

// The two colours have red and blue swapped, far enough apart that JPEG loss cannot make one page
// pass for the other.
const QColor coverColour(200, 40, 40);
const QColor laterColour(40, 40, 200);

// "2.jpg" comes before "10.jpg": the cover is the red page although it is stored last.
QList<TestEntry> orderedPages() {
    // Both the stored order and a plain text sort would put "10.jpg" first; only comparing the
    // numbers, 2 before 10, gives the red page. The text file checks that entries which are no
    // images are not counted as pages.
    return {{QStringLiteral("10.jpg"), solidPage(laterColour)},
            {QStringLiteral("notes.txt"), QByteArray("not a page")},
            {QStringLiteral("2.jpg"), solidPage(coverColour)}};
}

// On an error the test is marked failed with the domain, code and description, and a null image is
// returned, so the caller's size check fails as well instead of the test crashing.
QImage expectPicture(const Platform::ThumbnailHost::Outcome& outcome) {
    if (const auto* error = std::get_if<Platform::NSError>(&outcome)) {
        ADD_FAILURE() << qPrintable(error->domain()) << " " << error->code() << " "
                      << qPrintable(error->localizedDescription());
        return {};
    }
    return std::get<QImage>(outcome);
}

// The reverse of expectPicture: a picture marks the test as failed, and the default error returned
// lets the caller's loop go on.
Platform::NSError expectError(const Platform::ThumbnailHost::Outcome& outcome) {
    if (std::holds_alternative<QImage>(outcome)) {
        ADD_FAILURE() << "a picture instead of an error";
        return {};
    }
    return std::get<Platform::NSError>(outcome);
}

// One archive format to test: the file name decides the extension the provider sees, and the
// writer decides what the bytes really are. The two may disagree.
struct ArchiveCase {
    const char* fileName;
    std::function<void(const QString&, const QList<TestEntry>&)> write;
};

// Holds no state of its own; it exists so that the same test body runs once for each ArchiveCase.
class ArchiveCovers : public ::testing::TestWithParam<ArchiveCase> {};

} // namespace

TEST_P(ArchiveCovers, DrawTheFirstPageInPageOrderAndLeaveNoExtractedFiles) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(GetParam().fileName));
    GetParam().write(path, orderedPages());

    const QImage picture = expectPicture(thumbnailOf(path, QSizeF(128, 128)));

    // 200 × 300 fitted in 128 × 128 is 85.33 × 128; the host takes the nearest whole pixels.
    EXPECT_EQ(picture.size(), QSize(85, 128));
    // The size is the same for both pages, so the colour is what tells that the right one was
    // drawn.
    EXPECT_TRUE(isNear(colourAt(picture, 0.5, 0.5), coverColour)) << qPrintable(colourAt(picture, 0.5, 0.5).name());
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}

// Each lambda brings its writer to the two arguments that ArchiveCase calls it with.
INSTANTIATE_TEST_SUITE_P(
    ThumbnailProvider, ArchiveCovers,
    ::testing::Values(ArchiveCase{"comic.cbz", [](const QString& p, const QList<TestEntry>& e) { FilePacking::Testing::writeZip(p, e); }},
                      ArchiveCase{"comic.cb7", [](const QString& p, const QList<TestEntry>& e) { FilePacking::Testing::write7z(p, e); }},
                      ArchiveCase{"comic.cbr", [](const QString& p, const QList<TestEntry>& e) { FilePacking::Testing::writeRar4(p, e); }},
                      // A ZIP archive that calls itself RAR opens through the format fallback.
                      ArchiveCase{"zip-in-disguise.cbr", [](const QString& p, const QList<TestEntry>& e) { FilePacking::Testing::writeZip(p, e); }}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, and the
        // names must differ: "zip-in-disguise.cbr" becomes "zip_in_disguise_cbr".
        return QString::fromLatin1(info.param.fileName).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toStdString();
    });

TEST(ThumbnailProvider, DrawsALargeJPEGCoverDecodedSmallAtTheSizeOfTheWholeCover) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.cbz"));
    // Both sides are odd, so a bitmap decoded at a fraction of the size has rounded sides and not
    // quite the cover's ratio. The reply has to be worked out from the full 2501 × 3803.
    FilePacking::Testing::writeZip(path, {{QStringLiteral("1.jpg"), solidPage(coverColour, QSize(2501, 3803))}});

    // 2501 × 3803 points fitted in 256 × 256 is 168.35 × 256 (the host takes the nearest whole
    // pixels), however small the cover's bitmap was decoded; at pixel scale 2 it is twice that.
    const QImage picture = expectPicture(thumbnailOf(path, QSizeF(256, 256)));
    EXPECT_EQ(picture.size(), QSize(168, 256));
    // The drawing fills its pixels: no edge column or row is left half drawn.
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() - 1, 128)), 255);
    // Column 84 is the middle of the 168 columns, so this looks at the bottom edge away from the
    // corners.
    EXPECT_EQ(qAlpha(picture.pixel(84, picture.height() - 1)), 255);
    EXPECT_TRUE(isNear(colourAt(picture, 0.5, 0.5), coverColour));

    // Builds the host here because run takes the pixel scale as its second argument.
    Vispero::ThumbnailProvider provider;
    Platform::QLFileThumbnailRequest request;
    request.fileURL = QUrl::fromLocalFile(path);
    request.maximumSize = QSizeF(256, 256);
    const QImage sharp = expectPicture(Platform::ThumbnailHost(provider).run(request, 2.0));
    // 2501 × 512 / 3803 is 336.71, which gives 337. Doubling the rounded width of the first
    // picture would give 336, so the scale has to be applied before rounding.
    EXPECT_EQ(sharp.size(), QSize(337, 512));
    // Samples close to the lower right corner: a drawing that ignored the scale would cover only
    // the upper left quarter.
    EXPECT_TRUE(isNear(colourAt(sharp, 0.99, 0.99), coverColour));
}

TEST(ThumbnailProvider, DrawsImageFilesOfEveryFamily) {
    QTemporaryDir folder;
    // Fitted in 400 × 400 the ratios are 400 / 120 = 3.33 and 400 / 60 = 6.67; the smaller one
    // wins and gives 400 × 200.
    QImage page(120, 60, QImage::Format_RGB32);
    page.fill(coverColour);
    // The upper-case extension of the JPEG checks that the case of a file name does not matter.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("page.png"), Platform::Testing::encodeWithQt(page, "png")},
        {QStringLiteral("page.JPG"), Platform::Testing::encodeWithQt(page, "jpeg")},
        {QStringLiteral("page.webp"), Platform::Testing::encodeWebP(page)},
        {QStringLiteral("page.avif"), Platform::Testing::encodeAVIF(page)},
    };
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(qPrintable(name));
        if (data.isEmpty()) {
            continue; // the encoder is missing from this system's library
        }
        writeFile(folder.filePath(name), data);
        const QImage picture = expectPicture(thumbnailOf(folder.filePath(name), QSizeF(400, 400)));
        EXPECT_EQ(picture.size(), QSize(400, 200)); // small covers are scaled up
        EXPECT_TRUE(isNear(colourAt(picture, 0.5, 0.5), coverColour, 40));
    }
}

TEST(ThumbnailProvider, DrawsThePDFCoverFromItsCropBoxAsTheRotationShowsIt) {
    QTemporaryDir folder;
    using ComicPageGeneration::Testing::TestPDFPage;
    const QString upright = folder.filePath(QStringLiteral("upright.pdf"));
    const QString turned = folder.filePath(QStringLiteral("turned.pdf"));
    const QRectF media(0, 0, 600, 800);
    const QRectF crop(100, 100, 200, 400);
    // The second page has no crop box and would come out as 192 × 256, so drawing it instead of
    // the cover would fail the size check.
    writeFile(upright, ComicPageGeneration::Testing::makePDF({TestPDFPage{media, crop, 0}, TestPDFPage{media, {}, 0}}));
    writeFile(turned, ComicPageGeneration::Testing::makePDF({TestPDFPage{media, crop, 90}}));

    const QImage uprightPicture = expectPicture(thumbnailOf(upright, QSizeF(256, 256)));
    // The crop box of 200 × 400 gives 128 × 256; the whole media box of 600 × 800 would give 192 ×
    // 256.
    EXPECT_EQ(uprightPicture.size(), QSize(128, 256));
    EXPECT_TRUE(isNear(colourAt(uprightPicture, 0.5, 0.3), Qt::red)); // only the crop box is drawn
    EXPECT_TRUE(isNear(colourAt(uprightPicture, 0.05, 0.97), Qt::green)); // its lower-left corner

    // With y counted downwards, a quarter turn clockwise takes a point (x, y) to (1 - y, x). The
    // green sample at (0.05, 0.97) therefore moves to (0.03, 0.05), and the sides swap.
    const QImage turnedPicture = expectPicture(thumbnailOf(turned, QSizeF(256, 256)));
    EXPECT_EQ(turnedPicture.size(), QSize(256, 128));
    EXPECT_TRUE(isNear(colourAt(turnedPicture, 0.5, 0.7), Qt::red));
    // A quarter turn clockwise takes the lower-left corner to the upper left.
    EXPECT_TRUE(isNear(colourAt(turnedPicture, 0.03, 0.05), Qt::green));
}

TEST(ThumbnailProvider, ReportsFilesItCannotDrawAsErrors) {
    QTemporaryDir folder;
    // The archive itself is sound and opens; what it lacks is an entry that counts as a page.
    const QString noPages = folder.filePath(QStringLiteral("no-pages.cbz"));
    FilePacking::Testing::writeZip(noPages, {{QStringLiteral("readme.txt"), QByteArray("text")}});
    const QString unknown = folder.filePath(QStringLiteral("notes.xyz"));
    writeFile(unknown, QByteArray("plain text, no comic"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.cbz"));
    writeFile(damaged, QByteArray("PK\x03\x04 this archive ends here"));
    const QString noExtension = folder.filePath(QStringLiteral("README"));
    writeFile(noExtension, QByteArray("plain text"));

    struct Case {
        QString path;
        QString domain;
        qint64 code;
    };
    // The domain tells which stage refused the file: the two names without a known extension fail
    // in the choice of format, while missing.png, which is never written, has a known extension
    // and fails only when it is loaded.
    const QList<Case> cases = {
        // Zero pages: the cover is page 0 of 0.
        {noPages, QStringLiteral("ComicPageGeneration.ComicPageLoadError"), 6},
        {unknown, QStringLiteral("ComicFileFormats.ComicExtensionError"), 1},
        {noExtension, QStringLiteral("ComicFileFormats.ComicExtensionError"), 0},
        {folder.filePath(QStringLiteral("missing.png")), QStringLiteral("ComicPageGeneration.ComicPageLoadError"), 5},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(qPrintable(testCase.path));
        const Platform::NSError error = expectError(thumbnailOf(testCase.path));
        EXPECT_EQ(error.domain(), testCase.domain);
        EXPECT_EQ(error.code(), testCase.code);
    }
    // A damaged archive fails with its ZIP attempt's error, not with the host's.
    EXPECT_NE(expectError(thumbnailOf(damaged)).domain(), QStringLiteral("ThumbnailHost"));
    // Checked once after the failures above, since a request that ends with an error has to clean
    // up as well.
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}

TEST(ThumbnailProvider, DrawsTheCorpusComicsAlike) {
    QList<QImage> pictures;
    for (const char* name : {"comics/haruko.cbz", "comics/haruko.cb7", "comics/haruko.cbr"}) {
        SCOPED_TRACE(name);
        const QString path = Platform::Testing::corpusPath(QString::fromLatin1(name));
        if (!QFile::exists(path)) {
            // Ends the whole test and not just this round of the loop, so the comparisons below
            // run only with the full set of files.
            GTEST_SKIP() << "corpus missing: " << qPrintable(path);
        }
        pictures.append(expectPicture(thumbnailOf(path)));
    }
    // Has to stop the test on a mismatch, because the lines below index the list.
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures[0].height(), 256);
    // QImage compares pixel by pixel, so the three archive formats have to yield exactly the same
    // cover, without any tolerance.
    EXPECT_EQ(pictures[1], pictures[0]);
    EXPECT_EQ(pictures[2], pictures[0]);
}

TEST(ThumbnailProvider, FitsTheCoverInTheMaximumSizeWithoutRounding) {
    struct Case {
        QSizeF cover;
        QSizeF maximum;
        QSizeF reply;
    };
    // The smaller of the two ratios scales both sides. For a 100 × 50 cover in 0 × 400 it is 0, so
    // both sides vanish; for -400 × -400 the magnitudes give 4 and 8, and 4 yields 400 × 200.
    const QList<Case> cases = {
        {{100, 50}, {400, 400}, {400, 200}},              // scaled up
        {{2000, 3000}, {256, 256}, {2000 * (256.0 / 3000), 256}}, // the height ratio, not rounded
        {{300, 300}, {150, 150}, {150, 150}},             // equal ratios
        {{100, 50}, {0, 400}, {0, 0}},                    // a side of zero gives zero
        {{100, 50}, {-400, -400}, {400, 200}},            // magnitudes of negative sides
    };
    for (const Case& testCase : cases) {
        const auto reply = Vispero::ThumbnailProvider::replySize(testCase.cover, testCase.maximum);
        // Ends the test on an empty reply, which the next lines would otherwise dereference.
        ASSERT_TRUE(reply.has_value());
        EXPECT_DOUBLE_EQ(reply->width(), testCase.reply.width());
        EXPECT_DOUBLE_EQ(reply->height(), testCase.reply.height());
    }
    // A cover without area has no ratio: no reply size rather than NaN.
    EXPECT_FALSE(Vispero::ThumbnailProvider::replySize({0, 50}, {256, 256}).has_value());
    // With zeros on both sides the ratio would be 0 / 0; the missing area has to be noticed before
    // dividing.
    EXPECT_FALSE(Vispero::ThumbnailProvider::replySize({0, 0}, {0, 0}).has_value());
}

TEST(ThumbnailProvider, NeverGivesASideLargerThanTheMaximumSize) {
    // Scaling by a ratio and back is not exact in floating point: a 600 × 837 cover asked
    // for at 2000 came out 2000.0000000000002 high, one pixel more once the host rounds up.
    for (const double maximum : {16.0, 128.0, 256.0, 1000.0, 2000.0, 4096.0}) {
        // ASSERT is used throughout the loops so that the first bad size ends the test instead of
        // printing thousands of failures.
        for (int side = 1; side <= 3000; ++side) {
            // Each size is tried upright and lying, so that the width and the height both get to
            // be the side that limits the fit.
            for (const QSizeF cover : {QSizeF(600, side), QSizeF(side, 600)}) {
                const auto reply = Vispero::ThumbnailProvider::replySize(cover, {maximum, maximum});
                ASSERT_TRUE(reply.has_value());
                ASSERT_LE(std::ceil(reply->width()), maximum) << cover.width() << " x " << cover.height();
                ASSERT_LE(std::ceil(reply->height()), maximum) << cover.width() << " x " << cover.height();
                // Staying below the maximum is not enough: the longer side has to equal it
                // exactly, or a reply that is slightly too small would pass.
                ASSERT_EQ(std::max(reply->width(), reply->height()), maximum);
            }
        }
    }
}

TEST(ThumbnailProvider, AnswersRealArchivesWithoutPagesWithAnError) {
    // None of these holds a page image; the encrypted ones must not ask for a password.
    for (const char* name : {"archives/read_format_rar5_stored.rar", "archives/read_format_7zip_encryption.7z",
                             "archives/read_format_rar_encryption_header.rar",
                             "archives/read_format_zip_traditional_encryption_data.zip",
                             "archives/read_format_7zip_empty_archive.7z", "archives/read_format_zip_nested.zip"}) {
        SCOPED_TRACE(name);
        const QString path = Platform::Testing::corpusPath(QString::fromLatin1(name));
        if (!QFile::exists(path)) {
            GTEST_SKIP() << "corpus missing: " << qPrintable(path);
        }
        const Platform::NSError error = expectError(thumbnailOf(path));
        EXPECT_FALSE(error.domain().isEmpty());
        // An error in the host's own domain would mean that the provider gave no proper answer
        // itself.
        EXPECT_NE(error.domain(), QStringLiteral("ThumbnailHost"));
    }
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}
