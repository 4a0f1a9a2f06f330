/*
 * Checks which picture an EPUB book's thumbnail shows, and which error comes back when there is
 * none to show. Small books are built as TestBook values, written to a temporary folder and sent
 * through thumbnailOf; solid colours then reveal the source of the drawing from its centre pixel.
 * The corpus test compares whole pictures with the cover the EPUB reader returns. The tests also
 * expect the extraction container to end up empty; it is shared through the temporary folder, so
 * entries left there by another run would fail them.
 */
#include "CoverFixtures.h"
#include "TestArchives.h"
#include "TestEPUB.h"

#include "RequestCleanup.h"

#include <ComicPageGeneration/ComicPageImageGeneratorFactory.h>
#include <ComicPageGeneration/EPUBImageGenerator.h>

#include <ComicEPUBSupport/EPUBReaderForPageImages.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Testing/TestPaths.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace VisperoTesting;
using ComicEPUBSupport::Testing::TestBook;
using ComicEPUBSupport::Testing::item;

namespace {

// Red marks the declared cover, blue the page's picture and green a picture that must not be
// drawn. Two of them differ by at least 140 in some channel, far beyond isNear's tolerance of 24,
// so JPEG loss cannot confuse them.
const QColor coverColour(200, 40, 40);
const QColor pageColour(40, 40, 200);
const QColor outsideColour(40, 180, 40);
const QString xhtml = QStringLiteral("application/xhtml+xml");
const QString jpeg = QStringLiteral("image/jpeg");

// An error outcome fails the test here, with its domain and code, and gives a null image so that
// the caller can go on.
QImage pictureOf(const QString& path) {
    const auto outcome = thumbnailOf(path, QSizeF(128, 128));
    if (const auto* error = std::get_if<Platform::NSError>(&outcome)) {
        ADD_FAILURE() << qPrintable(error->domain()) << " " << error->code() << " "
                      << qPrintable(error->localizedDescription());
        return {};
    }
    return std::get<QImage>(outcome);
}

// None means that the request did produce a picture.
std::optional<Platform::NSError> errorOf(const QString& path) {
    const auto outcome = thumbnailOf(path, QSizeF(128, 128));
    if (const auto* error = std::get_if<Platform::NSError>(&outcome)) {
        return *error;
    }
    return std::nullopt;
}

// A null picture gives an invalid colour, whose channels read as zero; that is not near any of the
// three test colours, so the comparison fails as it should.
QColor centreOf(const QImage& picture) {
    return picture.isNull() ? QColor() : colourAt(picture, 0.5, 0.5);
}

// A book of one page showing a blue picture, with its navigation document; `cover` adds a
// declared cover image at that href (its file red, unless `coverFile` is false).
TestBook onePageBook(const QString& coverHref = {}, bool coverFile = true) {
    TestBook book;
    // Manifest hrefs are relative to the OEBPS folder, while the keys of `files` are paths from
    // the book's root: "text/p1.xhtml" here is "OEBPS/text/p1.xhtml" below.
    book.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                     item(QStringLiteral("p1"), QStringLiteral("text/p1.xhtml"), xhtml),
                     item(QStringLiteral("page"), QStringLiteral("images/page.jpg"), jpeg)};
    book.spine = {QStringLiteral("p1")};
    book.files = {{QStringLiteral("OEBPS/nav.xhtml"), ComicEPUBSupport::Testing::navigationDocument({QStringLiteral("text/p1.xhtml")})},
                  {QStringLiteral("OEBPS/text/p1.xhtml"), ComicEPUBSupport::Testing::imagePage(QStringLiteral("../images/page.jpg"))},
                  {QStringLiteral("OEBPS/images/page.jpg"), solidPage(pageColour)}};
    if (!coverHref.isEmpty()) {
        // The entry is added even without a file, which is how a book comes to declare a cover
        // that it does not hold.
        book.manifest.append(item(QStringLiteral("cover"), coverHref, jpeg, QStringLiteral("cover-image")));
        if (coverFile) {
            // The cover is landscape and the page portrait, so they differ in shape as well as in
            // colour.
            book.files.insert(QDir::cleanPath(QStringLiteral("OEBPS/") + coverHref), solidPage(coverColour, QSize(300, 200)));
        }
    }
    return book;
}

struct BookCase {
    const char* name;
    // A function and not a finished book, so that the book is made when its test runs and not
    // while the tests are being registered.
    std::function<TestBook()> book;
    QColor expected;
};

// Serves the TEST_P below only. The plain TEST cases share its name but do not use the class.
class EPUBCovers : public ::testing::TestWithParam<BookCase> {};

} // namespace

// Writes the same book twice, packed as a file and unpacked as a folder, and expects the same
// colour from both.
TEST_P(EPUBCovers, DrawTheBooksCoverElseItsFirstPageFromAFileAndFromAFolder) {
    QTemporaryDir folder;
    const TestBook book = GetParam().book();
    const QString file = folder.filePath(QStringLiteral("book.epub"));
    ComicEPUBSupport::Testing::writeEPUB(file, book);
    const QString unpacked = folder.filePath(QStringLiteral("unpacked/book"));
    ComicEPUBSupport::Testing::writeBookFolder(unpacked, book);
    // Beside the unpacked book, where a path that climbs out of it would lead.
    writeFile(folder.filePath(QStringLiteral("unpacked/outside.jpg")), solidPage(outsideColour));
    // A page that would draw the green picture if it were followed. From unpacked/book/OEBPS, the
    // href "../../outside.xhtml" leads exactly here.
    writeFile(folder.filePath(QStringLiteral("unpacked/outside.xhtml")),
              ComicEPUBSupport::Testing::imagePage(QStringLiteral("outside.jpg")));

    for (const QString& path : {file, unpacked}) {
        SCOPED_TRACE(qPrintable(path));
        const QImage picture = pictureOf(path);
        EXPECT_TRUE(isNear(centreOf(picture), GetParam().expected)) << qPrintable(centreOf(picture).name());
        // Checked after each request, so that a folder left behind is reported under the path that
        // caused it.
        EXPECT_EQ(extractionFoldersLeft(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThumbnailProvider, EPUBCovers,
    ::testing::Values(
        BookCase{"DeclaredCover", [] { return onePageBook(QStringLiteral("images/cover.jpg")); }, coverColour},
        BookCase{"NoDeclaredCover", [] { return onePageBook(); }, pageColour},
        BookCase{"MissingCoverFile", [] { return onePageBook(QStringLiteral("images/cover.jpg"), false); }, pageColour},
        // The EPUB core refuses hrefs that leave the book: the cover read fails, page 0 stands in.
        BookCase{"CoverClimbingOutOfTheBook",
                 [] {
                     TestBook book = onePageBook(QStringLiteral("../../outside.jpg"), false);
                     // Also stored at the book's root: a reader that stopped "../.." at the root
                     // instead of refusing it would find this green picture.
                     book.files.insert(QStringLiteral("outside.jpg"), solidPage(outsideColour));
                     return book;
                 },
                 pageColour},
        // A spine document outside the book is no page of it: never the outside picture.
        BookCase{"PageOutsideTheBook",
                 [] {
                     TestBook book = onePageBook();
                     book.manifest.append(item(QStringLiteral("out"), QStringLiteral("../../outside.xhtml"), xhtml));
                     // Put first in the spine, so that it would be page 0 if it were accepted;
                     // blue shows that p1 took that place.
                     book.spine.prepend(QStringLiteral("out"));
                     book.files.insert(QStringLiteral("outside.xhtml"),
                                       ComicEPUBSupport::Testing::imagePage(QStringLiteral("outside.jpg")));
                     book.files.insert(QStringLiteral("outside.jpg"), solidPage(outsideColour));
                     return book;
                 },
                 pageColour},
        BookCase{"SVGImagePage",
                 [] {
                     TestBook book = onePageBook();
                     // Uses the key of the page that onePageBook made, so the SVG page replaces
                     // it; the picture it refers to is unchanged.
                     book.files.insert(QStringLiteral("OEBPS/text/p1.xhtml"),
                                       ComicEPUBSupport::Testing::svgImagePage(QStringLiteral("../images/page.jpg")));
                     return book;
                 },
                 pageColour}),
    [](const ::testing::TestParamInfo<BookCase>& info) { return std::string(info.param.name); });

TEST(EPUBCovers, ABookIsReadAsABookWhateverItsNameAndAZIPOfPicturesStaysAnArchive) {
    QTemporaryDir folder;
    // A green picture that comes first by name: an archive reading would draw it.
    TestBook book = onePageBook(QStringLiteral("images/cover.jpg"));
    book.files.insert(QStringLiteral("OEBPS/images/0.jpg"), solidPage(outsideColour));
    const QString cbz = folder.filePath(QStringLiteral("book.cbz"));
    // An EPUB under a comic archive's name: a red centre shows that the content decided how it was
    // read, since green would mean an archive reading.
    ComicEPUBSupport::Testing::writeEPUB(cbz, book);
    EXPECT_TRUE(isNear(centreOf(pictureOf(cbz)), coverColour));

    const QString pictures = folder.filePath(QStringLiteral("pictures.epub"));
    // The reverse case, a plain ZIP under an EPUB name. The blue 2.jpg must win, although
    // comparing the names as plain text would put 10.jpg first.
    FilePacking::Testing::writeZip(pictures, {{QStringLiteral("2.jpg"), solidPage(pageColour)},
                                              {QStringLiteral("10.jpg"), solidPage(outsideColour)}});
    EXPECT_TRUE(isNear(centreOf(pictureOf(pictures)), pageColour));
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}

TEST(EPUBCovers, BooksWithoutAPictureToDrawAreErrors) {
    QTemporaryDir folder;
    // No cover, and page 0 shows no picture: an empty image, which the request refuses.
    TestBook textOnly = onePageBook();
    textOnly.files.insert(QStringLiteral("OEBPS/text/p1.xhtml"), ComicEPUBSupport::Testing::textPage(QStringLiteral("words")));
    ComicEPUBSupport::Testing::writeEPUB(folder.filePath(QStringLiteral("text.epub")), textOnly);
    // A book whose "mimetype" says so but that has no container: never its pictures.
    FilePacking::Testing::writeZip(folder.filePath(QStringLiteral("no-container.epub")),
                                   {{QStringLiteral("mimetype"), "application/epub+zip"},
                                    {QStringLiteral("1.jpg"), solidPage(pageColour)}});
    // A book cut short: no engine opens it.
    ComicEPUBSupport::Testing::writeEPUB(folder.filePath(QStringLiteral("damaged.epub")), onePageBook());
    QFile damaged(folder.filePath(QStringLiteral("damaged.epub")));
    // A ZIP keeps its central directory at the end, so dropping the last third takes the directory
    // away: 9000 bytes would become 6000.
    ASSERT_TRUE(damaged.resize(damaged.size() * 2 / 3));

    // The domain tells which layer refused the book. Only its beginning is compared, so a longer
    // domain with the same start passes too.
    const QList<std::pair<const char*, QString>> cases = {
        {"text.epub", QStringLiteral("ComicPageGeneration.ComicPageLoadError")},
        {"no-container.epub", QStringLiteral("ComicPageGeneration.EPUBImageGenerator.Error")},
        {"damaged.epub", QStringLiteral("ComicEPUBSupport.ePUBFileDecompressor.Error")},
    };
    for (const auto& [name, domain] : cases) {
        SCOPED_TRACE(name);
        const auto error = errorOf(folder.filePath(QString::fromLatin1(name)));
        // Stops the test if a picture was drawn, since `error` is dereferenced next.
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->domain().startsWith(domain)) << qPrintable(error->domain());
    }
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}

// Runs real books through the provider and reads each one again with the EPUB reader, which
// supplies the cover to compare with. Without a corpus the test is skipped, not failed.
TEST(EPUBCovers, CorpusBooksGiveTheirDeclaredCoverOrAClearError) {
    const QDir corpus(Platform::Testing::corpusPath(QStringLiteral("epub")));
    const QStringList books = corpus.entryList({QStringLiteral("*.epub")});
    if (books.isEmpty()) {
        GTEST_SKIP() << "corpus missing";
    }
    for (const QString& name : books) {
        SCOPED_TRACE(qPrintable(name));
        const QString path = corpus.filePath(name);
        const auto outcome = thumbnailOf(path, QSizeF(128, 128));
        const auto reader = Platform::blockingWait(
            ComicEPUBSupport::makeEPUBReader(CoreFileSystem::Path::fromFileURL(QUrl::fromLocalFile(path)), std::nullopt));
        Platform::blockingWait(reader->loadMetadata());
        if (!reader->book()->coverImage) {
            continue; // page 0 or an error; either is an answer
        }
        // From here on the book declares a cover, so an error outcome is a failure. It ends the
        // whole loop, because std::get below needs the image.
        ASSERT_TRUE(std::holds_alternative<QImage>(outcome));
        // Compared coarsely, so that resampling and the host's rounding up to whole pixels
        // (a partly empty last row and column) do not count.
        const QImage& drawn = std::get<QImage>(outcome);
        // Drops the last row and column before scaling. A 200 by 300 cover, for example, is fitted
        // into 128 by 128 as 85.33 by 128, and its 86th column is only partly covered.
        const QImage picture = drawn.copy(0, 0, drawn.width() - 1, drawn.height() - 1)
                                   .convertToFormat(QImage::Format_RGB32)
                                   .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Brought to the same format and the same 16 by 16 grid as the drawing, whatever the
        // cover's own size, so that the pixels can be compared one to one.
        const QImage cover = Platform::blockingWait(reader->getCoverImage())
                                 .image()
                                 .convertToFormat(QImage::Format_RGB32)
                                 .scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double difference = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor a = picture.pixelColor(x, y);
                const QColor b = cover.pixelColor(x, y);
                difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        }
        // Another picture of the book (page 0) differs by far more on average.
        EXPECT_LT(difference / (3.0 * 16 * 16), 12.0);
    }
    // Looked at once after the loop, so it also covers the books that were passed over for having
    // no declared cover.
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
}

// Takes the request's steps by hand, because the folder has to be seen while it exists; after a
// complete request it is already gone.
TEST(EPUBCovers, TheFolderABookIsUnpackedIntoGoesWithTheRequest) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    ComicEPUBSupport::Testing::writeEPUB(path, onePageBook());
    const auto generator = Platform::blockingWait(ComicPageGeneration::ComicPageImageGeneratorFactory::pageImageGenerator(
        CoreFileSystem::Path::fromFileURL(QUrl::fromLocalFile(path))));
    // The cast gives access to the reader, and it also shows that the factory chose the EPUB
    // generator for this file.
    const auto book = std::dynamic_pointer_cast<ComicPageGeneration::EPUBImageGenerator>(generator);
    ASSERT_TRUE(book);
    // Reading the whole book unpacks it into the request's extraction folder.
    Platform::blockingWait(book->reader()->readEpub());
    // Without this check, the empty list expected below would prove nothing, as it would also hold
    // if no folder had been made.
    ASSERT_EQ(extractionFoldersLeft().size(), 1);

    // The generator must still be alive here, since it is the one that names the folder to remove.
    Vispero::detail::removeExtractionFolder(*generator);
    EXPECT_EQ(extractionFoldersLeft(), QStringList());
    Vispero::detail::removeEmptyExtractionContainer(); // as the reply path does
}
