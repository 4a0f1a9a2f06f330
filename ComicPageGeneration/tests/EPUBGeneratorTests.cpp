/*
 * Writes small EPUB books into temporary folders, opens them with the real reader and checks what
 * the generator gives for pages, covers and thumbnail covers. Pages are blue and covers red, so
 * the middle pixel of a result tells which picture was taken. Image mode takes pictures out of the
 * book, while ePUB mode draws pages in a view, for which FakeRenderingPage stands in once
 * InstalledPage has registered it. Loads are run to their end with blockingWait, and failure turns
 * the error thrown into a value to compare. The page maker is set by a free function and not on
 * the generator, so a test that draws must hold its InstalledPage until its last load.
 */
#include "GeneratorTesting.h"
#include "LimitedMemory.h"
#include "TestEPUB.h"

#include <ComicPageGeneration/ComicPageLoadError.h>
#include <ComicPageGeneration/EPUBImageGenerator.h>
#include <ComicPageExtraction/UIImageDecodingError.h>
#include <Fundrel/ImageMemoryError.h>

#include <ComicEPUBSupport/EPUBReaderForPageImages.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/ImageSource.h>
#include <Platform/LogCapture.h>
#include <Platform/Testing/ImageFixtures.h>

#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <QUrl>

using namespace ComicPageGeneration;
using namespace ComicPageGeneration::Testing;
using ComicEPUBSupport::Testing::TestBook;
using ComicEPUBSupport::Testing::item;
using Error = EPUBImageGenerator::Error;

namespace {

// The two colours differ by 160 in red and in blue, far more than the tolerance in near, so JPEG
// loss cannot make one pass for the other.
const QColor coverColour(200, 40, 40);
const QColor pageColour(40, 40, 200);
const QString xhtml = QStringLiteral("application/xhtml+xml");

// Two spine documents (a picture page, a text page) and three images; `cover` declares the
// red picture as the cover.
TestBook twoPageBook(bool cover) {
    TestBook book;
    // The navigation document is in the manifest but not in the spine, so it is no page. spare.jpg
    // is shown by no document: it is there to make the image count, 3, differ from the spine
    // count, 2.
    book.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                     item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), xhtml),
                     item(QStringLiteral("p2"), QStringLiteral("p2.xhtml"), xhtml),
                     item(QStringLiteral("i1"), QStringLiteral("page.jpg"), QStringLiteral("image/jpeg")),
                     item(QStringLiteral("i2"), QStringLiteral("spare.jpg"), QStringLiteral("image/jpeg")),
                     item(QStringLiteral("i3"), QStringLiteral("cover.jpg"), QStringLiteral("image/jpeg"),
                          cover ? QStringLiteral("cover-image") : QString())};
    book.spine = {QStringLiteral("p1"), QStringLiteral("p2")};
    // Keys are whole paths inside the archive, hence OEBPS/, while the manifest names the same
    // files without it. The cover is 800 by 1200, large enough for a reduced decode to show in its
    // pixel width; the other pictures keep jpegPage's 60 by 90.
    book.files = {{QStringLiteral("OEBPS/nav.xhtml"), ComicEPUBSupport::Testing::navigationDocument({QStringLiteral("p1.xhtml")})},
                  {QStringLiteral("OEBPS/p1.xhtml"), ComicEPUBSupport::Testing::imagePage(QStringLiteral("page.jpg"))},
                  {QStringLiteral("OEBPS/p2.xhtml"), ComicEPUBSupport::Testing::textPage(QStringLiteral("words"))},
                  {QStringLiteral("OEBPS/page.jpg"), jpegPage(pageColour)},
                  {QStringLiteral("OEBPS/spare.jpg"), jpegPage(pageColour)},
                  {QStringLiteral("OEBPS/cover.jpg"), jpegPage(coverColour, QSize(800, 1200))}};
    return book;
}

// The file is always called book.epub, so each book in a test needs a folder of its own. Unlike
// generatorFor, this leaves prepareMetadata to the caller, which lets a test look at the generator
// before anything is read.
std::shared_ptr<EPUBImageGenerator> generatorOf(const QTemporaryDir& folder, const TestBook& book) {
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    ComicEPUBSupport::Testing::writeEPUB(path, book);
    auto reader = Platform::blockingWait(
        ComicEPUBSupport::makeEPUBReader(CoreFileSystem::Path::fromFilePath(path), std::nullopt));
    return std::make_shared<EPUBImageGenerator>(reader);
}

// Needs a picture with pixels: a null image has no middle to sample. For a 60 by 90 page this
// reads pixel (30, 45).
QColor centre(const ImageResultPtr& result) {
    const QImage& image = result->image().image();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compares channel by channel with a strict bound, because JPEG does not keep colours exactly. A
// channel of 200 accepts 177 to 223.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// Takes any load, so it serves pages and covers alike. The handler for E stands first, since an E
// derived from std::exception would otherwise end in the general one. ADD_FAILURE does not stop
// the test: after a load that succeeds, or fails with another error, control goes on to the empty
// optional below.
template <class E>
std::optional<E> failure(Platform::Async<ImageResultPtr> load) {
    try {
        Platform::blockingWait(std::move(load));
        ADD_FAILURE() << "the load did not fail";
    } catch (const E& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "another error: " << error.what();
    }
    return std::nullopt;
}

// A page view that draws each page in the colour of its number and records what it is asked.
class FakeRenderingPage final : public EPUBRenderingPage {
public:
    // Keeps every frame in order, so a test can tell the frame a page is laid out in from the one
    // set once its size is known.
    void setFrame(QRectF frame) override { frames.append(frame); }
    void clear() override { ++clears; }
    void layoutNow() override {}
    Platform::Async<void> setup(zEREZed::ePUB::ResourcePtr, qint64 pageNumber, std::shared_ptr<zEREZed::EPUBReader>,
                                bool animated) override {
        EXPECT_FALSE(animated);
        // The flag stays up from here until the page is done, across the suspensions below, so a
        // second setup entered in that time fails the test.
        EXPECT_FALSE(rendering) << "two pages drawn at once";
        rendering = true;
        pageNumbers.append(pageNumber);
        if (hangs) {
            co_await Platform::sleep(std::numeric_limits<double>::infinity()); // until cancelled
        }
        // Suspends while the flag is up, which gives another request the chance to enter. Without
        // it the body would run straight through and an overlap could hardly show.
        co_await Platform::yield();
        rendering = false;
        // A page that fails does not throw here; the caller has to ask pageStatus afterwards.
        status = pageNumber == failingPage ? Status::failed : Status::loaded;
    }
    Status pageStatus() const override { return status; }
    std::optional<QSizeF> pageSize() const override { return size; }
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double> width) override {
        EXPECT_EQ(width, std::nullopt);
        // The bitmap takes its size from the rectangle asked for, so the size of a drawn result
        // shows which rectangle the generator passed.
        QImage image(rect.size().toSize(), QImage::Format_RGB32);
        // Every snapshot has this one colour whatever page was set up, so tests follow the pages
        // through pageNumbers instead.
        image.fill(pageColour);
        co_return Platform::Image(std::move(image));
    }

    QList<QRectF> frames;
    QList<qint64> pageNumbers;
    int clears = 0;
    bool rendering = false;
    // Counted as setup receives it, from 1: 2 fails the page at index 1, and -1 matches no page.
    qint64 failingPage = -1;
    bool hangs = false;
    Status status = Status::idle;
    // Tests change this between loads to play a page with an absurd size, or with none when empty.
    std::optional<QSizeF> size = QSizeF(30, 40);
};

// Registers one page view for the life of this object. The maker hands out the same page at each
// call, so the records of all requests gather in one place. The destructor sets an empty maker,
// without which a later test that expects no page view would find this one.
class InstalledPage {
public:
    explicit InstalledPage(std::shared_ptr<FakeRenderingPage> page) {
        setEPUBRenderingPageMaker([page] { return page; });
    }
    ~InstalledPage() { setEPUBRenderingPageMaker({}); }
};

} // namespace

TEST(EPUBImageGenerator, ReadsNothingUntilAskedAndCountsPagesByMode) {
    QTemporaryDir folder;
    const auto generator = generatorOf(folder, twoPageBook(true));
    EXPECT_EQ(generator->mode(), EPUBImageGenerator::Mode::image);
    EXPECT_EQ(generator->comicFormat(), ComicFormat::ePUB());
    EXPECT_FALSE(generator->cacheImagesInternally());
    EXPECT_EQ(generator->internalCacheContainerPath(), std::nullopt);
    EXPECT_EQ(generator->numberOfPages(), 0);

    // The page counts come from this step: 0 before it, then 3 or 2 by mode. Changing the mode
    // afterwards needs no second call.
    Platform::blockingWait(generator->prepareMetadata());
    EXPECT_EQ(generator->numberOfPages(), 3); // the images
    generator->setMode(EPUBImageGenerator::Mode::ePUB);
    EXPECT_EQ(generator->numberOfPages(), 2); // the spine
    generator->setMode(EPUBImageGenerator::Mode::image);
    // Past the spine there is no page, whatever the image count says.
    EXPECT_EQ(failure<Error>(generator->loadComicPage(2, true))->errorCase(), Error::Case::pageNotFound);
}

TEST(EPUBImageGenerator, GivesPagePicturesAndAnEmptyImageForAPageWithoutOne) {
    QTemporaryDir folder;
    const auto generator = generatorOf(folder, twoPageBook(false));
    Platform::blockingWait(generator->prepareMetadata());

    const auto page = Platform::blockingWait(generator->loadComicPage(0, false));
    EXPECT_TRUE(near(centre(page), pageColour));
    EXPECT_FALSE(page->preDecoded());
    EXPECT_EQ(page->mode(), ImageResult::LoadMode::extraction);

    // A page without a picture loads successfully with a null image, so a caller has to test
    // isNull and not wait for an error. The decoded flag still follows the request.
    const auto text = Platform::blockingWait(generator->loadComicPage(1, true));
    EXPECT_TRUE(text->image().image().isNull());
    EXPECT_TRUE(text->preDecoded());
}

TEST(EPUBImageGenerator, CoverIsTheDeclaredPictureAlwaysDecodedElsePageZero) {
    QTemporaryDir withCover;
    const auto declared = generatorOf(withCover, twoPageBook(true));
    const auto cover = Platform::blockingWait(declared->loadComicCover(false));
    EXPECT_TRUE(near(centre(cover), coverColour));
    EXPECT_FALSE(cover->preDecoded()); // decoded all the same, as asked
    // Drawn small, the cover is decoded no larger than the drawing needs; its size stays whole.
    const auto small = Platform::blockingWait(declared->loadComicThumbnailCover(QSize(100, 100)));
    EXPECT_TRUE(near(centre(small), coverColour));
    // The image's size is that of the whole picture, while the bitmap inside it holds the pixels
    // really decoded. Layout can rely on the first even when the second is smaller.
    EXPECT_EQ(small->image().size(), QSizeF(800, 1200));
    EXPECT_LT(small->image().image().width(), 800);

    QTemporaryDir without;
    const auto none = generatorOf(without, twoPageBook(false));
    const auto pageZero = Platform::blockingWait(none->loadComicCover(false));
    EXPECT_TRUE(near(centre(pageZero), pageColour));
    // Asked for with false like the declared cover above, the fallback to page 0 nevertheless
    // reports itself as decoded.
    EXPECT_TRUE(pageZero->preDecoded());
}

TEST(EPUBImageGenerator, ASpineOfPicturesHasThePicturesAsItsPages) {
    QTemporaryDir folder;
    TestBook book = twoPageBook(false);
    book.manifest.append(item(QStringLiteral("pic"), QStringLiteral("pic.jpg"), QStringLiteral("image/jpeg")));
    book.files.insert(QStringLiteral("OEBPS/pic.jpg"), jpegPage(coverColour));
    // The first spine item is the picture file itself and not a document that shows one. It is
    // red, so it cannot be mistaken for the blue page.jpg that p1 shows.
    book.spine = {QStringLiteral("pic"), QStringLiteral("p1")};
    const auto generator = generatorOf(folder, book);
    EXPECT_TRUE(near(centre(Platform::blockingWait(generator->loadComicCover(true))), coverColour));
}

TEST(EPUBImageGenerator, DrawnSmallABookWithoutACoverShowsItsFirstPictureDecodedSmall) {
    QTemporaryDir folder;
    TestBook book = twoPageBook(false);
    book.manifest.append(item(QStringLiteral("pic"), QStringLiteral("pic.jpg"), QStringLiteral("image/jpeg")));
    // Made 800 by 1200 because a 60 by 90 picture is already smaller than the 100 by 100 drawing
    // and could not show a reduced decode.
    book.files.insert(QStringLiteral("OEBPS/pic.jpg"), jpegPage(coverColour, QSize(800, 1200)));
    book.spine = {QStringLiteral("pic"), QStringLiteral("p1")};
    const auto generator = generatorOf(folder, book);
    const auto small = Platform::blockingWait(generator->loadComicThumbnailCover(QSize(100, 100)));
    EXPECT_TRUE(near(centre(small), coverColour));
    EXPECT_TRUE(small->preDecoded());
    EXPECT_EQ(small->image().size(), QSizeF(800, 1200));
    EXPECT_LT(small->image().image().width(), 800);

    // A first page that is no picture takes the full road, as before.
    QTemporaryDir other;
    // Here the spine starts with an XHTML document, so the blue comes from the page.jpg it shows.
    const auto text = generatorOf(other, twoPageBook(false));
    EXPECT_TRUE(near(centre(Platform::blockingWait(text->loadComicThumbnailCover(QSize(100, 100)))), pageColour));
}

// Mean difference per channel, 0 to 255, of two pictures of one size.
static double meanDifference(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    // The bounds are those of the first picture, so the second must be at least as large, and
    // neither may be empty.
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Divides by four channels as well as by the pixels: one channel off by 16 everywhere, with
    // the others equal, gives a mean of 4.
    return sum / (4.0 * first.width() * first.height());
}

// A cover its header refuses (more scans than any decoder reads, or a read that does not fit
// in the memory left) is refused by the thumbnail read, with the error an archive's page of
// the same picture gets. Neither the full road, which would decode the whole picture before
// it guards it (any number of scans), nor page 0 after it, is taken: the error is the reduced
// read's own, where either would have drawn a picture.
TEST(EPUBImageGenerator, DrawnSmallACoverRefusedFromItsHeaderIsRefusedWithoutTheFullRoad) {
    QImage picture(800, 1200, QImage::Format_RGB32);
    picture.fill(coverColour);
    const QByteArray progressive = Platform::Testing::progressiveJPEG(picture); // 10 scans
    ASSERT_FALSE(progressive.isEmpty());
    // The picture has 10 scans to begin with, so repeating the last one this many times reaches
    // the maximum exactly. In the same way 1990 repeats make 2,000 scans.
    const int more = Platform::ImageSource::maximumScanCount - 10;
    using Refusal = ComicPageLoadError::Case;
    struct Case {
        const char* name;
        QByteArray cover;
        int mebibytesFree; // 0: as the machine has
        // Empty when the cover must be drawn, otherwise the case the load error must have.
        std::optional<Refusal> refused;
    };
    // The first two rows stand on either side of the limit: the maximum itself is still read, and
    // one more scan is refused.
    const Case cases[] = {
        {"as many scans as decoders read", Platform::Testing::withLastScanRepeated(progressive, more), 0, std::nullopt},
        {"one scan more", Platform::Testing::withLastScanRepeated(progressive, more + 1), 0, Refusal::unableToDecodeImage},
        {"2,000 scans", Platform::Testing::withLastScanRepeated(progressive, 1990), 0, Refusal::unableToDecodeImage},
        // libjpeg steps over the byte to the scans behind it.
        {"2,000 scans behind a stray byte after the start of image",
         Platform::Testing::withBytesBetweenMarkers(Platform::Testing::withLastScanRepeated(progressive, 1990)).constFirst().bytes,
         0, Refusal::unableToDecodeImage},
        // Its 2.9 MB of coefficients are held whatever size it is read at.
        {"over the memory left", progressive, 1, Refusal::unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        TestBook book = twoPageBook(true);
        // Replaces the plain cover under the same path. The blue page.jpg stays readable, so a
        // wrong fall back to page 0 would give a picture and not an error.
        book.files.insert(QStringLiteral("OEBPS/cover.jpg"), c.cover);
        const auto generator = generatorOf(folder, book);
        // Set only after the book is written and opened, so that the limit bears on the thumbnail
        // read alone. The object ends with each pass of the loop, before the next case begins.
        std::optional<LimitedMemory> memory;
        if (c.mebibytesFree > 0) {
            memory.emplace(c.mebibytesFree);
        }
        if (!c.refused) {
            const auto small = Platform::blockingWait(generator->loadComicThumbnailCover(QSize(100, 100)));
            EXPECT_TRUE(near(centre(small), coverColour));
            EXPECT_LT(small->image().pixelSize().width(), 800);
            continue;
        }
        try {
            const auto drawn = Platform::blockingWait(generator->loadComicThumbnailCover(QSize(100, 100)));
            // Width and colour tell which road was wrongly taken: red means the cover was decoded
            // after all, blue means page 0.
            ADD_FAILURE() << "drawn, " << drawn->image().pixelSize().width() << " pixels wide, of colour "
                          << qPrintable(centre(drawn).name());
        } catch (const ComicPageLoadError& error) {
            EXPECT_EQ(error.errorCase(), *c.refused);
            // The reduced read's own error: the decoders' refusal, or the memory guard's.
            try {
                // The load error carries the original one as an exception pointer, whose type can
                // only be learned by throwing it again. Each handler then checks that its type
                // belongs to the expected case: a decoding error to unableToDecodeImage, a memory
                // error to unexpected.
                std::rethrow_exception(error.error());
            } catch (const ComicPageExtraction::UIImageDecodingError& decoding) {
                EXPECT_EQ(*c.refused, Refusal::unableToDecodeImage);
                EXPECT_EQ(decoding.errorCase(), ComicPageExtraction::UIImageDecodingError::Case::invalidData);
            } catch (const Fundrel::ImageMemoryError&) {
                EXPECT_EQ(*c.refused, Refusal::unexpected);
            } catch (const std::exception& other) {
                ADD_FAILURE() << "carries another error: " << other.what();
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << "another error: " << error.what();
        }
    }
}

TEST(EPUBImageGenerator, DrawnSmallAVectorCoverIsDrawnAtTheDrawingsSizeAsTheFullRoadShowsIt) {
    // A poster-sized vector picture: red above a blue band with a circle, on a viewBox only.
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                           "width=\"100%\" height=\"100%\" viewBox=\"0 0 1600 2400\">"
                           "<rect width=\"1600\" height=\"2400\" fill=\"rgb(200,40,40)\"/>"
                           "<rect y=\"1600\" width=\"1600\" height=\"800\" fill=\"rgb(40,40,200)\"/>"
                           "<circle cx=\"800\" cy=\"800\" r=\"400\" fill=\"white\" stroke=\"black\" stroke-width=\"30\"/></svg>";
    // The item below is declared with the cover-image property in a book whose cover.jpg lacks it,
    // so the vector picture is the only declared cover.
    const QString svgType = QStringLiteral("image/svg+xml");
    QTemporaryDir folder;
    TestBook book = twoPageBook(false);
    book.manifest.append(item(QStringLiteral("vec"), QStringLiteral("cover.svg"), svgType, QStringLiteral("cover-image")));
    book.files.insert(QStringLiteral("OEBPS/cover.svg"), svg);
    const auto generator = generatorOf(folder, book);
    const auto small = Platform::blockingWait(generator->loadComicThumbnailCover(QSize(100, 100)));
    EXPECT_TRUE(small->preDecoded());
    EXPECT_EQ(small->image().size(), QSizeF(1600, 2400));
    const QImage& drawn = small->image().image();
    // The picture is fitted into 100 by 100 by its height: 2400 / 100 is a scale of 24, and 1600 /
    // 24 is 66.7, rounded to 67.
    EXPECT_EQ(drawn.size(), QSize(67, 100));
    // At that scale row 90 is y 2160 of the drawing, inside the blue band that starts at 1600.
    // Pixel (5, 5) is about (120, 120), in the red and well clear of the circle.
    EXPECT_TRUE(near(drawn.pixelColor(33, 90), pageColour));
    EXPECT_TRUE(near(drawn.pixelColor(5, 5), coverColour));

    // The same picture as the full road gives, scaled down.
    const auto whole = Platform::blockingWait(generator->loadComicCover(true));
    // Stops the test on a wrong size, since the comparison below means something only for the
    // whole picture.
    ASSERT_EQ(whole->image().image().size(), QSize(1600, 2400));
    // The aspect ratio is ignored because 67 by 100 is not exactly 2 to 3, and meanDifference
    // needs both pictures to have one size.
    const QImage scaled = whole->image().image().scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The bound leaves room for edges smoothed differently but not for a missing shape. The white
    // of the circle covers about 13% of the picture and differs from the red by 485 over the
    // channels, so losing it would alone give a mean near 16.
    EXPECT_LT(meanDifference(drawn, scaled), 4.0);

    // A declared vector cover that does not draw still falls back to page 0.
    QTemporaryDir broken;
    TestBook brokenBook = twoPageBook(false);
    brokenBook.manifest.append(
        item(QStringLiteral("vec"), QStringLiteral("cover.svg"), svgType, QStringLiteral("cover-image")));
    // A tag cut short cannot be drawn. Unlike the JPEG covers refused from their headers, this
    // failure does go on to page 0, whose blue the check looks for.
    brokenBook.files.insert(QStringLiteral("OEBPS/cover.svg"), QByteArray("<svg"));
    const auto fallback = generatorOf(broken, brokenBook);
    EXPECT_TRUE(near(centre(Platform::blockingWait(fallback->loadComicThumbnailCover(QSize(100, 100)))), pageColour));
}

TEST(EPUBImageGenerator, DrawnPagesFailCleanlyWithoutAPageView) {
    QTemporaryDir folder;
    // No InstalledPage is made here, so the generator finds no maker for a page view. The test
    // relies on the others having removed theirs.
    const auto generator = generatorOf(folder, twoPageBook(false));
    generator->setMode(EPUBImageGenerator::Mode::ePUB);
    // Made before the loads, so that the messages they log are captured.
    Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
    EXPECT_EQ(failure<Error>(generator->loadComicPage(0, true))->errorCase(), Error::Case::unableToAcquireRenderingPage);
    EXPECT_EQ(failure<Error>(generator->loadComicCover(true))->errorCase(), Error::Case::unableToAcquireRenderingPage);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to load page 0")));
}

TEST(EPUBImageGenerator, DrawsPagesOneAtATimeInTheViewItResets) {
    QTemporaryDir folder;
    const auto generator = generatorOf(folder, twoPageBook(false));
    generator->setMode(EPUBImageGenerator::Mode::ePUB);
    const auto page = std::make_shared<FakeRenderingPage>();
    InstalledPage installed(page);
    // This is the page at index 1, the one the second request asks for.
    page->failingPage = 2;

    // Two requests at once: one waits for the other (the page view says if they overlap).
    Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
    // Detached tasks let both requests be under way together. Each lambda holds its own share of
    // the generator, so it lives as long as the tasks need it.
    auto first = Platform::Task<ImageResultPtr>::detached([generator] { return generator->loadComicPage(0, false); });
    auto second = Platform::Task<ImageResultPtr>::detached([generator] { return generator->loadComicPage(1, false); });
    const auto drawn = Platform::blockingWait(first);
    // A drawn page counts as decoded even though the request said false.
    EXPECT_TRUE(drawn->preDecoded());
    EXPECT_EQ(drawn->image().size(), QSizeF(30, 40));
    // The failure of one request leaves the other's result intact.
    EXPECT_EQ(failure<Error>(second.value())->errorCase(), Error::Case::unableToLoadPage);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to load page 1")));

    // Page numbers count from 1.
    QList<qint64> numbers = page->pageNumbers;
    // Either request may reach the view first, so only the set of numbers is fixed and not their
    // order.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<qint64>{1, 2}));
    // One clear for each request, the failed one included.
    EXPECT_EQ(page->clears, 2);
    // A page is first laid out in a 500 by 500 frame, before its own size is known; the 30 by 40
    // frame follows from the size the view reports.
    EXPECT_EQ(page->frames.value(0), QRectF(0, 0, 500, 500));
    EXPECT_TRUE(page->frames.contains(QRectF(0, 0, 30, 40)));
    EXPECT_EQ(failure<Error>(generator->loadComicPage(2, false))->errorCase(), Error::Case::pageNotFound);
}

TEST(EPUBImageGenerator, APageSizeThatCannotBeDrawnNeverReachesTheView) {
    QTemporaryDir folder;
    const auto generator = generatorOf(folder, twoPageBook(false));
    generator->setMode(EPUBImageGenerator::Mode::ePUB);
    const auto page = std::make_shared<FakeRenderingPage>();
    InstalledPage installed(page);
    // Sizes come from the page: far beyond memory, or none at all.
    page->size = QSizeF(1e12, 1e12);
    // The guard refuses such a size with a memory error, which reaches the caller as it is and not
    // as one of the generator's own cases.
    EXPECT_TRUE(failure<Fundrel::ImageMemoryError>(generator->loadComicPage(0, false)));
    page->size = std::nullopt;
    EXPECT_EQ(failure<Error>(generator->loadComicPage(0, false))->errorCase(), Error::Case::unableToLoadPage);
    // One starting frame for each of the two loads and nothing more: neither size was ever set as
    // a frame.
    EXPECT_EQ(page->frames, (QList<QRectF>{QRectF(0, 0, 500, 500), QRectF(0, 0, 500, 500)}));
}

TEST(EPUBImageGenerator, ACancelledDrawnPageIsACancellation) {
    QTemporaryDir folder;
    const auto generator = generatorOf(folder, twoPageBook(false));
    generator->setMode(EPUBImageGenerator::Mode::ePUB);
    const auto page = std::make_shared<FakeRenderingPage>();
    page->hangs = true; // the page loads until the request is cancelled
    InstalledPage installed(page);
    Platform::LogCapture log(Platform::LogCapture::DebugLevel::Enabled);
    auto load = Platform::Task<ImageResultPtr>::detached([generator] { return generator->loadComicPage(0, false); });
    // It does not matter whether the view has been reached by now. A setup that has begun sleeps
    // without end, so only the cancellation can finish this load.
    load.cancel();
    // The cancellation must come through under its own type; wrapped in an Error it would fail
    // here. The log also words it differently from a failed load.
    EXPECT_TRUE(failure<Platform::CancellationError>(load.value()));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Page cancelled 0")));
}

TEST(EPUBImageGenerator, TheFactoryOpensBooksIntoTheRequestsExtractionFolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("book.epub"));
    ComicEPUBSupport::Testing::writeEPUB(path, twoPageBook(true));
    // The factory returns the base type, and the cast gives null if it picked another kind of
    // generator. The assertion stops the test before that null is used.
    const auto generator = std::dynamic_pointer_cast<EPUBImageGenerator>(generatorFor(path));
    ASSERT_TRUE(generator);
    const auto extraction = generator->extractionFolder();
    ASSERT_TRUE(extraction);
    // Only the parent folder is compared, so the name of the book's own folder is left open.
    EXPECT_EQ(extraction->deletingLastPathComponent().absolutePath(),
              ComicPageImageGeneratorFactory::temporaryExtractionContainerPath().absolutePath());
}
