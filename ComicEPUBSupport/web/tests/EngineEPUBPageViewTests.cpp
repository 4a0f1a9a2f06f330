/*
 * Renders a small generated book with the real web engine and checks sizes, colours, request order
 * and the choice of rendering mode. The fixture writes the book to a temporary folder, opens a
 * reader on it and installs the engine's rendering page. Tests then go through an
 * EPUBImageGenerator in `ePUB` mode or set up a page view directly. The work is asynchronous, so
 * blockingWait brings each result back to the test body.
 */
#include "TestEPUB.h"

#include <ComicEPUBSupport/EPUBReaderForPageImages.h>
#include <ComicEPUBSupport/EngineEPUBPageView.h>
#include <ComicPageGeneration/EPUBImageGenerator.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Error.h>
#include <Platform/UserDefaults.h>

#include <QColor>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicEPUBSupport;
using ComicPageGeneration::EPUBImageGenerator;
using ComicPageGeneration::ImageResultPtr;
using Platform::blockingWait;
using Testing::item;

namespace {

QByteArray page(const QString& body) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>p</title></head>"
                           "<body>%1</body></html>")
                .arg(body))
        .toUtf8();
}

// One flat colour over a known area lets a test tell from a few pixels which page was drawn and
// whether it fills the image.
QByteArray block(int width, int height, const char* colour) {
    return page(QStringLiteral("<div style=\"width:%1px;height:%2px;background:%3\"></div>")
                    .arg(width)
                    .arg(height)
                    .arg(QLatin1String(colour)));
}

// Fixed-layout pages: coloured blocks of known sizes, an SVG page and a page much taller
// than wide.
Testing::TestBook colouredBook() {
    Testing::TestBook book;
    const auto xhtml = QStringLiteral("application/xhtml+xml");
    // The navigation document is in the manifest but not in the spine, so it takes no page index:
    // index 0 is p1 and index 3 is p4.
    book.manifest = {item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                     item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), xhtml),
                     item(QStringLiteral("p2"), QStringLiteral("p2.xhtml"), xhtml),
                     item(QStringLiteral("p3"), QStringLiteral("p3.xhtml"), xhtml),
                     item(QStringLiteral("p4"), QStringLiteral("p4.xhtml"), xhtml)};
    book.spine = {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4")};
    book.files = {
        {QStringLiteral("OEBPS/nav.xhtml"), Testing::navigationDocument({QStringLiteral("p1.xhtml")})},
        {QStringLiteral("OEBPS/p1.xhtml"), block(300, 200, "#ff0000")},
        {QStringLiteral("OEBPS/p2.xhtml"),
         page(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"160\">"
                             "<rect width=\"240\" height=\"160\" fill=\"#00ff00\"/></svg>"))},
        {QStringLiteral("OEBPS/p3.xhtml"), block(120, 90, "#0000ff")},
        {QStringLiteral("OEBPS/p4.xhtml"), block(100, 400, "#ff00ff")},
    };
    return book;
}

class EngineEPUBPages : public ::testing::Test {
protected:
    // The order matters: the defaults file is redirected into the temporary folder before a reader
    // exists, the book is written before it is opened, and metadata is loaded before a generator
    // uses the reader.
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(m_folder.filePath(QStringLiteral("defaults.dat")));
        const QString path = m_folder.filePath(QStringLiteral("book.epub"));
        Testing::writeEPUB(path, colouredBook());
        const QString extraction = m_folder.filePath(QStringLiteral("extracted"));
        QDir().mkpath(extraction);
        m_reader = blockingWait(makeEPUBReader(CoreFileSystem::Path::fromFilePath(path),
                                               CoreFileSystem::Path::fromFilePath(extraction)));
        // A load ends at its finished event; the time-out only bounds a failure on a loaded machine.
        m_reader->configuration()->asyncRenderingTimeoutInterval = 60;
        blockingWait(m_reader->loadMetadata());
        installEPUBRenderingPage();
    }
    // The maker is set globally, so an empty one is put back to keep it from reaching later tests.
    void TearDown() override { ComicPageGeneration::setEPUBRenderingPageMaker({}); }

    // Each call gives a new generator over the shared reader, so requests queued in one test do
    // not carry over to another.
    std::shared_ptr<EPUBImageGenerator> generator() const {
        auto generator = std::make_shared<EPUBImageGenerator>(m_reader);
        generator->setMode(EPUBImageGenerator::Mode::ePUB);
        return generator;
    }

    // Declared before the reader so that it is destroyed after it: members go in reverse order,
    // and the folder's files are removed only once the fixture has let go of the reader.
    QTemporaryDir m_folder;
    std::shared_ptr<zEREZed::EPUBReader> m_reader;
};

QColor centre(const ImageResultPtr& result) {
    const QImage& image = result->image().image();
    return QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// The image must have exactly the size of the block. The pixel at (2, 2) matters as much as the
// centre: with the usual 8 pixel body margin of browsers it would show the background instead of
// the block.
TEST_F(EngineEPUBPages, RenderedPagesHaveTheirSizeAndColours) {
    const auto pages = generator();
    struct Case {
        qint64 index;
        QSize size;
        QColor colour;
    } cases[] = {{0, QSize(300, 200), QColor(0xff, 0, 0)},
                 {1, QSize(240, 160), QColor(0, 0xff, 0)},
                 {2, QSize(120, 90), QColor(0, 0, 0xff)}};
    for (const auto& c : cases) {
        const ImageResultPtr result = blockingWait(pages->loadComicPage(c.index, false));
        const QImage& image = result->image().image();
        image.save(m_folder.filePath(QStringLiteral("page-%1.png").arg(c.index)));
        EXPECT_EQ(image.size(), c.size) << c.index;
        EXPECT_EQ(centre(result), c.colour) << c.index;
        EXPECT_EQ(QColor(image.pixel(2, 2)), c.colour) << c.index;
        EXPECT_TRUE(result->preDecoded());
    }
}

// Two requests are started for pages 2 and 0, and the second is awaited first. The finishing order
// must still be 2, 0, so it follows the requests and not the waiting.
TEST_F(EngineEPUBPages, PagesComeOutInRequestOrderAndACancelledOneLetsTheNextThrough) {
    const auto pages = generator();
    QList<qint64> finished;
    auto request = [&](qint64 index) {
        // The task appends to `finished` through a reference, so every request made here has to be
        // awaited before the test returns.
        return Platform::Task<ImageResultPtr>::on(Platform::MainActor::shared(),
                                                  [pages, index, &finished]() -> Platform::Async<ImageResultPtr> {
                                                      ImageResultPtr result = co_await pages->loadComicPage(index, false);
                                                      finished.append(index);
                                                      co_return result;
                                                  });
    };
    auto first = request(2);
    auto second = request(0);
    EXPECT_EQ(centre(blockingWait(second.value())), QColor(0xff, 0, 0));
    EXPECT_EQ(centre(blockingWait(first.value())), QColor(0, 0, 0xff));
    EXPECT_EQ(finished, (QList<qint64>{2, 0}));

    // Page 1 is cancelled with page 2 requested behind it. The first must end in CancellationError
    // and also give up its turn, or the request after it would get no image.
    auto cancelled = request(1);
    auto next = request(2);
    cancelled.cancel();
    EXPECT_THROW(blockingWait(cancelled.value()), Platform::CancellationError);
    EXPECT_EQ(centre(blockingWait(next.value())), QColor(0, 0, 0xff));
}

// Page p4 is 100 by 400, four times as tall as wide, which makes the automatic setting choose
// text; alwaysAsComic keeps the same page as a comic. User interaction is enabled only in text
// mode.
TEST_F(EngineEPUBPages, ATallPageSwitchesToTextWhenAutomatic) {
    struct Case {
        EPUBPageView::RenderingConfiguration configuration;
        EPUBPageView::RenderingMode mode;
    } cases[] = {{EPUBPageView::RenderingConfiguration::automatic, EPUBPageView::RenderingMode::text},
                 {EPUBPageView::RenderingConfiguration::alwaysAsComic, EPUBPageView::RenderingMode::comic}};
    for (const auto& c : cases) {
        const auto view = makeEngineEPUBPageView(QRectF(0, 0, 500, 500));
        // Set before setup(), because the mode is settled while the page loads.
        view->renderingConfiguration = c.configuration;
        blockingWait(m_reader->readEpub());
        // The spine index counts from zero, so 3 is p4, while the page number passed to setup() is
        // 4.
        const auto resource = m_reader->book()->spineResource(3);
        blockingWait(view->setup(resource, 4, m_reader, false));
        EXPECT_EQ(view->pageStatus(), EPUBPageView::Status::loaded);
        EXPECT_EQ(view->renderingMode(), c.mode);
        EXPECT_EQ(view->isUserInteractionEnabled(), c.mode == EPUBPageView::RenderingMode::text);
        EXPECT_EQ(view->alpha(), 1.0);
        // Only comic mode takes its size from the content, so 100 by 400 is not expected of the
        // text view.
        if (c.mode == EPUBPageView::RenderingMode::comic) {
            EXPECT_EQ(view->pageSize(), QSizeF(100, 400));
        }
    }
}

} // namespace
