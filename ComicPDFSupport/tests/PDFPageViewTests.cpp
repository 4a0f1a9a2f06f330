/*
 * Drives PDFPageView with real three-page PDFs written to temporary folders and judges what is
 * shown by the colour of the middle pixel. ShownView brings a view to page 1; the tests then send
 * it elsewhere through goTo, which runs the call as a task on the main actor, and watch how the
 * wait ends: by a page change, by the fall-back or by a newer page. In the tests that wait, a
 * TestClock is made before the view, so that the fall-back fires only when a test advances the
 * time.
 */
#include <ComicPDFSupport/PDFPageView.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/Error.h>
#include <Platform/LogCapture.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicPDFSupport;
using namespace std::chrono_literals;
using Platform::blockingWait;
using Platform::Testing::eventually;

namespace {

// The position in this list is the page index, and its length sets the number of pages.
const QList<QColor> pageColours = {QColor(0xff, 0, 0), QColor(0, 0xc0, 0), QColor(0, 0, 0xff)};

// A document of three pages, each filled with its colour.
std::shared_ptr<PDFDocument> colouredDocument(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("pages.pdf"));
    {
        // The inner scope destroys the painter and then the writer, which finishes the file before
        // it is opened below.
        QPdfWriter writer(path);
        // The page has the proportions of the 200 by 260 view in ShownView and no margins, so its
        // colour covers the middle pixel once it is scaled to fit.
        writer.setPageSize(QPageSize(QSizeF(100, 130), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int index = 0; index < pageColours.size(); ++index) {
            // The writer starts with its first page already open, so only the later ones are
            // added.
            if (index > 0) {
                writer.newPage();
            }
            painter.fillRect(QRect(QPoint(), painter.viewport().size()), pageColours[index]);
        }
    }
    return PDFDocument::open(path);
}

Platform::Task<void> goTo(PDFPageView& view, std::shared_ptr<PDFPage> page) {
    // The view is captured by reference and has to outlive the task; the page is shared with it.
    return Platform::Task<void>::on(Platform::MainActor::shared(),
                                    [&view, page]() { return view.goTo(page); });
}

// Whether the page view comes to show the colour in its middle (the page's picture is drawn
// on QtPdf's render thread).
bool showsColour(PDFPageView& view, const QColor& colour) {
    return eventually([&] {
        // Lets finished pictures reach the view before each new grab.
        QCoreApplication::processEvents();
        return QColor(view.grab().toImage().pixel(view.width() / 2, view.height() / 2)) == colour;
    });
}

// A view on screen showing page 1; its notices are over when a test starts.
struct ShownView {
    explicit ShownView(std::shared_ptr<PDFDocument> document) {
        view.resize(200, 260);
        view.setAutoScales(true);
        view.setDocument(document);
        view.show();
        // Page 1 rather than 0, where a fresh navigator already stands: render would return at
        // once for the page shown, without a change.
        blockingWait(goTo(view, document->page(1)).value());
        // An empty task queued behind the notices still pending; a late one could otherwise end
        // the first wait of a test too early.
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), [] {}));
    }
    PDFPageView view;
};

TEST(PDFPageView, ShowsThePageItWasSentToOnceItIsDisplayed) {
    QTemporaryDir folder;
    const auto document = colouredDocument(folder);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 3);
    Platform::Testing::TestClock clock; // the fall-back cannot end the wait
    ShownView shown(document);
    auto& view = shown.view;
    EXPECT_EQ(view.contentView()->geometry(), QRect(-1, -1, 202, 262));
    // Render logs at debug level, so that level has to be enabled. The capture starts after
    // ShownView and thus holds only the move to page 2.
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    blockingWait(goTo(view, document->page(2)).value());
    EXPECT_EQ(view.currentPage(), document->page(2));
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("Go to page 2")));
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("Visible page changed 2")));
    ASSERT_TRUE(showsColour(view, pageColours[2]));
    view.grab().save(folder.filePath(QStringLiteral("page.png")));
    EXPECT_EQ(view.currentCorrectlyRotatedPage(), QRectF(0, 0, 100, 130));
    EXPECT_EQ(view.contentView()->alpha(), 1.0);

    // Cleared, then sent to a page: attached again with its overhang, visible once displayed.
    view.pageNumber = 2;
    view.clear();
    EXPECT_FALSE(view.isContentViewAttached());
    EXPECT_EQ(view.pageNumber, std::nullopt);
    // Only the page number is forgotten; the document stays, so the next goTo needs no new
    // setDocument.
    EXPECT_EQ(view.document(), document);
    // The content view still stands at page 2 after clear, so page 1 is a real move that render
    // has to wait for.
    blockingWait(goTo(view, document->page(1)).value());
    EXPECT_TRUE(view.isContentViewAttached());
    EXPECT_EQ(view.contentView()->geometry(), QRect(-1, -1, 202, 262));
    EXPECT_EQ(view.contentView()->alpha(), 1.0);
    EXPECT_TRUE(showsColour(view, pageColours[1]));
}

TEST(PDFPageView, EveryChangeOfTheVisiblePageEndsTheWait) {
    QTemporaryDir folder;
    const auto document = colouredDocument(folder);
    Platform::Testing::TestClock clock; // the fall-back cannot end a wait
    ShownView shown(document);
    auto& view = shown.view;
    // Starts a move and runs the event loop until it finishes. The page notice is a queued call,
    // so the wait could not end without processEvents.
    const auto reaches = [&view](std::shared_ptr<PDFPage> page) {
        auto going = goTo(view, page);
        return eventually([&] {
            QCoreApplication::processEvents();
            return going.isFinished();
        });
    };
    // Back to a page drawn before: the view shows it again from its own pictures.
    for (const int page : {2, 1, 2}) {
        // Starting from page 1, each target differs from the page shown before it, so no step
        // takes the early return in render.
        ASSERT_TRUE(reaches(document->page(page))) << page;
        EXPECT_TRUE(showsColour(view, pageColours[page])) << page;
    }
    // A hidden view draws nothing, yet its visible page changes.
    view.hide();
    ASSERT_TRUE(reaches(document->page(0)));
    EXPECT_EQ(view.currentPage(), document->page(0));
    view.show();
    EXPECT_TRUE(showsColour(view, pageColours[0]));
    // Five renders have waited by now, counting the one in ShownView, and each has to cancel its
    // own timer when it ends.
    EXPECT_EQ(clock.pendingTimers(), 0) << "no fall-back left sleeping";
}

TEST(PDFPageView, APageThatIsNeverReportedEndsAfterTheFallBack) {
    QTemporaryDir folder;
    const auto document = colouredDocument(folder);
    Platform::Testing::TestClock clock;
    ShownView shown(document);
    // The same page of another copy of the document: the view stays where it is and
    // reports nothing.
    QTemporaryDir other;
    const auto copy = colouredDocument(other);
    // The copy's page 1 is another object than the one shown, so render does not return early, yet
    // the jump to index 1 changes nothing.
    auto waiting = goTo(shown.view, copy->page(1));
    // The fall-back has to be asleep before the clock moves; time advanced earlier would not count
    // towards its 2 seconds.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; }));
    clock.advance(1999ms);
    EXPECT_FALSE(waiting.isFinished());
    // 1999 ms and 1 ms make exactly the 2 seconds of the fall-back.
    clock.advance(1ms);
    ASSERT_TRUE(eventually([&] { return waiting.isFinished(); }));
    // The fall-back ends the wait as a normal completion, so the caller sees no error.
    EXPECT_NO_THROW(blockingWait(waiting.value()));
}

TEST(PDFPageView, ANewerPageEndsTheWaitingOneAndTheCurrentPageReturnsAtOnce) {
    QTemporaryDir folder;
    const auto document = colouredDocument(folder);
    Platform::Testing::TestClock clock;
    ShownView shown(document);
    auto& view = shown.view;
    QTemporaryDir other;
    const auto copy = colouredDocument(other);
    // A request that is never reported, which keeps the first call waiting for as long as the test
    // needs.
    auto first = goTo(view, copy->page(1));
    ASSERT_TRUE(eventually([&] { return view.contentView()->isWaiting(); }));

    // The page already shown: at once, and the waiting call stays waiting.
    Platform::LogCapture capture(Platform::LogCapture::DebugLevel::Enabled);
    // Render checks for the current page before it cancels the pending wait, which is why the
    // first call is left alone.
    blockingWait(goTo(view, document->page(1)).value());
    EXPECT_TRUE(capture.messages().contains(QStringLiteral("Page 1 already rendered")));
    EXPECT_TRUE(view.contentView()->isWaiting());

    auto second = goTo(view, document->page(2));
    // The second render cancels the pending wait before it jumps, so the first call gets the error
    // rather than ending as if its page had been displayed.
    EXPECT_THROW(blockingWait(first.value()), Platform::CancellationError);
    blockingWait(second.value());
    EXPECT_EQ(view.currentPage(), document->page(2));
    // Both fall-backs were cancelled: nothing is left sleeping.
    ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 0; }));
}

TEST(PDFPageView, TheSameDocumentIsNotHandedOnAgainAndPagesKeepTheirIdentity) {
    QTemporaryDir folder;
    const auto document = colouredDocument(folder);
    PDFPageView view;
    int changes = 0;
    QObject::connect(view.contentView(), &QPdfView::documentChanged, [&] { ++changes; });
    view.setDocument(document);
    view.setDocument(document);
    // The second call stops in PDFPageView::setDocument, before QtPdf's view is told anything.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(document->page(1), document->page(1));
    // Valid indexes run from 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(document->page(3), nullptr);
    EXPECT_EQ(document->page(1)->index(), 1);
    EXPECT_EQ(PDFPage::detached(QRectF())->index(), -1);
    EXPECT_EQ(PDFDocument::open(folder.filePath(QStringLiteral("none.pdf"))), nullptr);
    view.setDocument(nullptr);
    // Without a document there is no current page, and so no bounds to give.
    EXPECT_EQ(view.currentCorrectlyRotatedPage(), std::nullopt);
    EXPECT_EQ(ComicPDFSupport::Constant::displayBox, Fundrel::PDFDisplayBox::cropBox);
}

} // namespace
