/*
 * Drives the comic page view through setup, clearing and frame changes, with a fake web view in
 * place of a browser. The fake reports each load as finished at once, records HTML and scripts in
 * a shared page object and answers the size query with a prepared string, from which the view
 * takes page size, scaled size and scale. The fixture writes a small book folder and reads it, so
 * reader and resource are real. Measurements run asynchronously, so tests let them run out or poll
 * before checking their results.
 */
#include "TestEPUB.h"

#include <ComicEPUBSupport/EPUBPageView.h>
#include <ComicEPUBSupport/EPUBReaderForPageImages.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/LogCapture.h>
#include <Platform/UserDefaults.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ComicEPUBSupport;
using Platform::blockingWait;
using Platform::Testing::eventually;
using Configuration = EPUBPageView::RenderingConfiguration;
using Mode = EPUBPageView::RenderingMode;

namespace {

// What the page answers, shared by the web views of every load attempt.
struct FakePage {
    QStringList loads;
    QStringList scripts;
    // Five fields divided by #: width and height of the page, width and height as scaled, and the
    // scale.
    QString sizeReply = QStringLiteral("800.9#1200.2#400.7#600.1#0.5");
    // The sizes the view hands to the resize callback given to make, oldest first.
    QList<QSizeF> sizes;
    /// When set, the next size query answers with the reply of its start once this opens.
    std::optional<Platform::Testing::Gate> hold;
};

// A web view whose loads finish at once and whose page answers the size query from `FakePage`.
class FakeWebView final : public zEREZed::PageWebView {
public:
    explicit FakeWebView(std::shared_ptr<FakePage> page) : m_page(std::move(page)) {}
    // Held weakly, so the web view does not keep its page view alive.
    void attach(const std::shared_ptr<zEREZed::EPUBPageView>& view) override { m_view = view; }
    QPointF contentOffset() const override { return {}; }
    void loadHTMLString(const QString& html, const QString&) override {
        m_page->loads.append(html);
        // The view hears of the finished load before loadHTMLString returns. If the view is gone,
        // the load is only recorded.
        if (const auto view = m_view.lock()) {
            view->webViewDidFinish(shared_from_this());
        }
    }
    void stopLoading() override {}
    void setAlpha(double) override {}
    void removeFromSuperview() override {}
    Platform::Async<QVariant> evaluate(QString script) override {
        m_page->scripts.append(script);
        // The size query is recognized by its leading backtick; other scripts are only recorded
        // and give an empty value.
        if (!script.startsWith(u'`')) {
            co_return QVariant();
        }
        const QString reply = m_page->sizeReply;
        // exchange empties hold before the wait, so one query is held back and later ones pass.
        // Tests take the emptied hold as the sign that the query has begun and has copied its
        // reply.
        if (const auto gate = std::exchange(m_page->hold, std::nullopt)) {
            co_await gate->wait();
        }
        co_return QVariant(reply);
    }
    Platform::Async<void> fadeIn(double) override { co_return; }
    Platform::Async<Platform::Image> takeSnapshot(QRectF rect, std::optional<double>) override {
        co_return Platform::Image(QImage(rect.size().toSize(), QImage::Format_RGB32));
    }
    QSizeF contentSize() const override { return {}; }
    QSizeF boundsSize() const override { return {}; }
    void setContentOffset(QPointF, bool) override {}

private:
    std::shared_ptr<FakePage> m_page;
    std::weak_ptr<zEREZed::EPUBPageView> m_view;
};

class ComicPageView : public ::testing::Test {
protected:
    // One test calls this again for each of its cases, so page, reader and view are all made anew
    // here, in the same temporary folder.
    void SetUp() override {
        m_page = std::make_shared<FakePage>();
        // Keeps stored settings in the temporary folder, apart from those of the machine.
        Platform::UserDefaults::setStandardStorageFile(m_folder.filePath(QStringLiteral("defaults.dat")));
        Testing::TestBook book;
        const auto xhtml = QStringLiteral("application/xhtml+xml");
        book.manifest = {Testing::item(QStringLiteral("nav"), QStringLiteral("nav.xhtml"), xhtml, QStringLiteral("nav")),
                         Testing::item(QStringLiteral("p1"), QStringLiteral("p1.xhtml"), xhtml)};
        book.spine = {QStringLiteral("p1")};
        book.files = {{QStringLiteral("OEBPS/nav.xhtml"), Testing::navigationDocument({QStringLiteral("p1.xhtml")})},
                      {QStringLiteral("OEBPS/p1.xhtml"), Testing::textPage(QStringLiteral("one"))}};
        Testing::writeBookFolder(m_folder.filePath(QStringLiteral("book")), book);
        m_reader = blockingWait(makeEPUBReader(
            CoreFileSystem::Path::fromFilePath(m_folder.filePath(QStringLiteral("book"))),
            CoreFileSystem::Path::fromFilePath(m_folder.filePath(QStringLiteral("unpacked")))));
        // The spine is empty until the book has been read, so this has to come before
        // spineResource.
        blockingWait(m_reader->readEpub());
        m_resource = m_reader->book()->spineResource(0);
        ASSERT_TRUE(m_resource);
        m_view = EPUBPageView::make(
            QRectF(0, 0, 500, 500),
            [page = m_page](const std::shared_ptr<zEREZed::EPUBReader>&, QSizeF) { return std::make_shared<FakeWebView>(page); },
            [page = m_page](zEREZed::PageWebView&, QSizeF size) { page->sizes.append(size); });
    }

    void setup(bool animated = false) { blockingWait(m_view->setup(m_resource, 1, m_reader, animated)); }
    // Lets the measurements started by the render run out.
    void settle() {
        // Waits for an empty task on the main actor, so that work queued there earlier gets its
        // turn first.
        blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), []() -> Platform::Async<void> { co_return; }));
    }
    int count(const QString& script) const { return int(m_page->scripts.count(script)); }

    QTemporaryDir m_folder;
    std::shared_ptr<FakePage> m_page;
    std::shared_ptr<zEREZed::EPUBReader> m_reader;
    zEREZed::ePUB::ResourcePtr m_resource;
    std::shared_ptr<EPUBPageView> m_view;
};

TEST_F(ComicPageView, AComicPageIsLaidOutAtScaleOneAndMeasured) {
    setup();
    EXPECT_EQ(m_view->pageStatus(), EPUBPageView::Status::loaded);
    ASSERT_EQ(m_page->loads.size(), 1);
    EXPECT_TRUE(m_page->loads[0].contains(QStringLiteral(
        R"(<meta name="viewport" content="initial-scale=1, maximum-scale=1, minimum-scale=1, user-scalable=no"/>)")));
    ASSERT_GE(m_page->scripts.size(), 3);
    const QStringList scripts = m_page->scripts;
    const auto reset = scripts.indexOf(QStringLiteral("kaviroResetLogs();"));
    // indexOf gives -1 for a missing script, and reset + 1 would then silently look at the first
    // one.
    ASSERT_GE(reset, 0);
    // The width sent is one more than that of the frame: 500 gives 501.0. Comic mode sends true
    // with it, while text mode sends null and false.
    EXPECT_EQ(scripts[reset + 1], QStringLiteral("kaviroAdjustContentScale(501.0, true);"));
    // Fractions are cut off, not rounded: 800.9 by 1200.2 becomes 800 by 1200, and below 400.7 by
    // 600.1 becomes 400 by 600.
    EXPECT_EQ(m_view->pageSize(), QSizeF(800, 1200));
    EXPECT_EQ(m_view->pageScaledSize(), QSizeF(400, 600));
    EXPECT_EQ(m_view->pageScale(), 0.5);
    EXPECT_FALSE(m_view->isUserInteractionEnabled());
    EXPECT_EQ(m_view->alpha(), 1.0);
    EXPECT_EQ(m_view->pageNumber(), 1);
}

TEST_F(ComicPageView, TheSamePageIsReusedAndTheOtherModeRendersAnew) {
    setup();
    settle();
    {
        Platform::LogCapture capture;
        setup(true);
        // The second setup asks for the same page in the same mode, so neither a load nor the
        // scripts of a render are added.
        EXPECT_EQ(m_page->loads.size(), 1);
        EXPECT_EQ(count(QStringLiteral("kaviroResetLogs();")), 1);
        EXPECT_EQ(m_view->alpha(), 1.0); // at once, though animated
        EXPECT_TRUE(capture.messages().contains(QStringLiteral("Finished rendering page 1")));
    }
    // Cleared and set up again: the page is still loaded, only attached again.
    m_view->clear();
    // Clearing detaches the web view but keeps what was measured.
    EXPECT_FALSE(m_view->isContentViewAttached());
    EXPECT_EQ(m_view->pageSize(), QSizeF(800, 1200));
    setup();
    EXPECT_TRUE(m_view->isContentViewAttached());
    EXPECT_EQ(m_page->loads.size(), 1);

    // A page loaded as a comic cannot serve as text, so the next setup has to load it again
    // although the resource is the same.
    m_view->renderingConfiguration = Configuration::alwaysAsText;
    setup();
    EXPECT_EQ(m_page->loads.size(), 2);
    EXPECT_EQ(m_view->renderingMode(), Mode::text);
    EXPECT_FALSE(m_page->loads[1].contains(QStringLiteral("user-scalable=no")));
    EXPECT_EQ(count(QStringLiteral("kaviroAdjustContentScale(null, false);")), 1);
    // Text without a container: the content width by 1.6 times it.
    EXPECT_EQ(m_view->pageSize(), QSizeF(800, 1281));
    EXPECT_TRUE(m_view->isUserInteractionEnabled());
}

// A page 2.5 times as high as wide is still a comic page, one of 2.51 times is text. The switch
// costs a second load, since the page is first rendered as a comic. With alwaysAsComic even four
// times the width changes nothing.
TEST_F(ComicPageView, TallPagesSwitchToTextOnlyWhenAutomatic) {
    struct Case {
        Configuration configuration;
        QString reply;
        Mode mode;
        int loads;
    } cases[] = {
        {Configuration::automatic, QStringLiteral("100#251#100#251#1"), Mode::text, 2},
        {Configuration::automatic, QStringLiteral("100#250#100#250#1"), Mode::comic, 1},
        {Configuration::alwaysAsComic, QStringLiteral("100#400#100#400#1"), Mode::comic, 1},
    };
    for (const auto& c : cases) {
        // Gives each case a new view and empty lists, so the number of loads counts from zero.
        SetUp();
        m_page->sizeReply = c.reply;
        m_view->renderingConfiguration = c.configuration;
        setup();
        settle();
        EXPECT_EQ(m_view->renderingMode(), c.mode) << c.reply.toStdString();
        EXPECT_EQ(m_page->loads.size(), c.loads) << c.reply.toStdString();
        EXPECT_EQ(m_view->alpha(), 1.0);
    }
}

TEST_F(ComicPageView, MeasurementsThatGiveNothingNewChangeNothing) {
    setup();
    // A size of zero, too few fields, a negative width and an empty reply: each must leave the
    // values measured by setup in place.
    struct Case {
        QString reply;
    } cases[] = {{QStringLiteral("0#0#9#9#3")}, {QStringLiteral("1#2#3")}, {QStringLiteral("-1#2#3#4#5")}, {QString()}};
    for (const auto& c : cases) {
        m_page->sizeReply = c.reply;
        m_view->setFrame(QRectF(0, 0, 300, 300));
        settle();
        EXPECT_EQ(m_view->pageSize(), QSizeF(800, 1200)) << c.reply.toStdString();
        EXPECT_EQ(m_view->pageScale(), 0.5) << c.reply.toStdString();
    }
    // A frame change re-scales for the content's new width and resizes its web view.
    EXPECT_GE(count(QStringLiteral("kaviroAdjustContentScale(301.0, true);")), 1);
    EXPECT_EQ(m_page->sizes.last(), QSizeF(301, 301));
    // The same size again leaves the scale alone.
    m_page->sizeReply = QStringLiteral("800#1200#1#1#7");
    m_view->setFrame(QRectF(0, 0, 400, 400));
    settle();
    EXPECT_EQ(m_view->pageScale(), 0.5);
    // With a new size the scale is taken over too, here 0.25.
    m_page->sizeReply = QStringLiteral("640#480#320#240#0.25");
    m_view->setFrame(QRectF(0, 0, 410, 400));
    ASSERT_TRUE(eventually([&] { return m_view->pageSize() == QSizeF(640, 480); }));
    EXPECT_EQ(m_view->pageScale(), 0.25);
}

TEST_F(ComicPageView, TheLastMeasurementToFinishWins) {
    setup();
    settle();
    Platform::Testing::Gate gate;
    // The gate is copied into the page, yet opening the local one below releases the query that
    // waits on the copy.
    m_page->hold = gate;
    m_page->sizeReply = QStringLiteral("100#100#50#50#0.5");
    m_view->setFrame(QRectF(0, 0, 300, 300)); // its measurement waits for its reply
    // The older query must have taken its reply before the next lines change it. Otherwise the
    // query of the second frame change could be the one held back.
    ASSERT_TRUE(eventually([&] { return !m_page->hold; }));
    m_page->sizeReply = QStringLiteral("200#200#100#100#0.5");
    m_view->setFrame(QRectF(0, 0, 310, 300));
    ASSERT_TRUE(eventually([&] { return m_view->pageSize() == QSizeF(200, 200); }));
    gate.open();
    // The reply from the earlier frame arrives last and replaces 200 by 200: the order of
    // finishing counts, not that of starting.
    ASSERT_TRUE(eventually([&] { return m_view->pageSize() == QSizeF(100, 100); }));
    EXPECT_EQ(m_view->pageScaledSize(), QSizeF(50, 50));
}

TEST_F(ComicPageView, APageThatCannotLoadIsLoggedAndTriedAgainNextTime) {
    // A copy, so that m_resource keeps its real location for the second setup; only the file
    // behind this one does not exist.
    auto missing = std::make_shared<zEREZed::ePUB::Resource>(*m_resource);
    missing->fullHref = m_folder.filePath(QStringLiteral("none.xhtml"));
    Platform::LogCapture capture;
    blockingWait(m_view->setup(missing, 1, m_reader, true));
    // A failed page stays invisible even though a fade-in was asked for.
    EXPECT_EQ(m_view->alpha(), 0.0);
    EXPECT_EQ(m_view->pageStatus(), EPUBPageView::Status::failed);
    EXPECT_EQ(m_view->pageSize(), std::nullopt);
    EXPECT_EQ(capture.messages().filter(QStringLiteral("Failed rendering page 1")).size(), 1);
    // The failed attempt must not pass for a loaded page: the same view renders normally once the
    // resource can be read.
    setup();
    EXPECT_EQ(m_view->pageStatus(), EPUBPageView::Status::loaded);
    EXPECT_EQ(m_view->pageSize(), QSizeF(800, 1200));
}

} // namespace
