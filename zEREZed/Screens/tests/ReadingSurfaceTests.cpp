#include "ReadingSurfaceSupport.h"

#include <zEREZed/PageWebView.h>
#include <zEREZed/ReaderUserDefaults.h>
#include <zEREZed/Screens/PageIndicatorView.h>
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/NSLayoutConstraint.h>
#include <Platform/UI/UIAlertController.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QWidget>

using namespace zEREZed;
using namespace std::chrono_literals;
using ReadingSurface::run;
using ReadingSurface::waitUntil;

namespace {

// A page's web view without an engine: a load finishes on the next main-actor turn; the
// scroll view is a content size and an offset.
class FakePageWebView final : public PageWebView, public std::enable_shared_from_this<FakePageWebView> {
public:
    void attach(const std::shared_ptr<EPUBPageView>& page) override { m_page = page; }
    QPointF contentOffset() const override { return offset; }
    void loadHTMLString(const QString& html, const QString& path) override {
        document = html;
        resourcePath = path;
        auto finish = [weak = weak_from_this(), page = m_page] {
            const auto self = weak.lock();
            const auto owner = page.lock();
            if (self && owner) {
                owner->webViewDidFinish(self);
            }
        };
        Platform::Task<void>::on(Platform::MainActor::shared(), finish);
    }
    void stopLoading() override {}
    void setAlpha(double) override {}
    void removeFromSuperview() override {}
    Platform::Async<QVariant> evaluate(QString script) override {
        scripts.append(script);
        if (script == QLatin1String("getReadingTime()")) {
            co_return QVariant(QStringLiteral("4"));
        }
        co_return QVariant();
    }
    Platform::Async<void> fadeIn(double) override { co_return; }
    Platform::Async<Platform::Image> takeSnapshot(QRectF, std::optional<double>) override {
        co_return Platform::Image(QImage(2, 2, QImage::Format_RGB32), 1.0);
    }
    QSizeF contentSize() const override { return content; }
    QSizeF boundsSize() const override { return {400, 600}; }
    void setContentOffset(QPointF to, bool) override {
        offset = to;
        offsets.append(to);
    }

    QString document;
    QString resourcePath;
    QStringList scripts;
    QPointF offset;
    QList<QPointF> offsets;
    QSizeF content{400, 1800};

private:
    std::weak_ptr<EPUBPageView> m_page;
};

struct CountingPlayer final : ReaderAudioPlayer {
    void stop(bool) override {}
};

struct Listener final : EPUBReaderDelegate {
    void ePUBReaderDidFinishedLoading(EPUBReader& reader, const ePUB::BookPtr&) override {
        readyWhenTold.append(reader.isReaderReady());
    }
    QList<bool> readyWhenTold;
};

FakePageWebView* fakeOf(const std::shared_ptr<PageCell>& cell) {
    return cell ? dynamic_cast<FakePageWebView*>(cell->page()->pageWebView().get()) : nullptr;
}

class ReadingSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UserDefaults::setStandardStorageFile(dir.filePath(QStringLiteral("defaults.dat")));
        configuration = makeConfiguration();
    }

    std::shared_ptr<ReaderConfiguration> makeConfiguration() const {
        auto made = std::make_shared<ReaderConfiguration>(QStringLiteral("surface"), false);
        made->onLoadFadeInAnimationDuration = 0;
        made->asyncRenderingRetries = 0;
        made->enableTTS = false;
        return made;
    }

    std::shared_ptr<EPUBReader> makeReader(const testbooks::BookFiles& files) {
        return EPUBReader::make(std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Story.epub"),
                                                                                files.files()),
                                configuration, dir.filePath(QStringLiteral("book%1").arg(++opened)));
    }

    /// The container for `reader`, shown 400 × 600 and left until the book is ready.
    std::shared_ptr<ReaderContainer> show(const std::shared_ptr<EPUBReader>& reader, bool waitForReady = true) {
        auto container = ReaderContainer::make(reader, maker(), [this](const std::shared_ptr<EPUBReader>&) {
            ++playersMade;
            return std::make_shared<CountingPlayer>();
        });
        window = std::make_unique<QWidget>();
        window->resize(400, 600);
        QWidget* root = container->view();
        root->setParent(window.get());
        root->setGeometry(0, 0, 400, 600);
        window->show();
        if (waitForReady) {
            EXPECT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
        }
        return container;
    }

    static PageCell::PageViewMaker maker() {
        return [](PageCell&) {
            return EPUBPageView::make([](const std::shared_ptr<EPUBReader>&) { return std::make_shared<FakePageWebView>(); });
        };
    }

    /// Waits until the page on screen has loaded as page `number`.
    static bool onPage(const std::shared_ptr<ContentViewController>& center, int number) {
        return waitUntil([&] {
            const auto cell = center->currentPageCell();
            return cell && center->currentPageNumber() == number && cell->page()->pageNumber() == number &&
                   cell->page()->status.value() == EPUBPageView::Status::loaded;
        });
    }

    QTemporaryDir dir;
    Platform::Testing::TestClock clock;
    std::shared_ptr<ReaderConfiguration> configuration;
    std::unique_ptr<QWidget> window;
    int opened = 0;
    int playersMade = 0;
};

TEST_F(ReadingSurfaceTest, OpeningLinksTheReaderAndRegistersDefaultsBeforeReadingAPreference) {
    // A stored direction and a stored night mode in this configuration's own store.
    ReaderUserDefaults store(QStringLiteral("surface"));
    store.set(1, PreferenceKey::currentScrollDirection);
    store.set(true, PreferenceKey::nightMode);
    auto reader = makeReader(ReadingSurface::chaptersBook(2));
    auto container = show(reader, false);

    EXPECT_EQ(reader->readerContainer(), container);
    const ReaderUserDefaults after(QStringLiteral("surface"));
    EXPECT_EQ(after.value(PreferenceKey::currentFontSize), QVariant(2));
    EXPECT_EQ(after.value(PreferenceKey::currentAudioRate), QVariant(1));
    EXPECT_EQ(after.value(PreferenceKey::nightMode), QVariant(true)); // kept
    // Read through the link: the configuration's own store, not the shared one.
    EXPECT_EQ(configuration->scrollDirection, ScrollDirection::horizontal);
    EXPECT_TRUE(reader->nightMode());
    EXPECT_FALSE(Platform::UserDefaults::standard().object(PreferenceKey::nightMode).isValid());
    ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); }));
}

TEST_F(ReadingSurfaceTest, StoredDirectionAndBarsSettleTheConfiguration) {
    struct Case {
        qint64 stored;
        ScrollDirection configured;
        bool hideBars;
        ScrollDirection expected;
        bool canChange;
    };
    const Case cases[] = {
        {1, ScrollDirection::vertical, false, ScrollDirection::horizontal, true},
        {3, ScrollDirection::horizontal, false, ScrollDirection::horizontal, true},
        {3, ScrollDirection::defaultVertical, false, ScrollDirection::defaultVertical, true},
        {9, ScrollDirection::horizontal, true, ScrollDirection::vertical, true},
        {1, ScrollDirection::horizontalWithVerticalContent, false, ScrollDirection::horizontalWithVerticalContent, false},
    };
    for (const Case& c : cases) {
        configuration = makeConfiguration();
        configuration->scrollDirection = c.configured;
        configuration->hideBars = c.hideBars;
        ReaderUserDefaults(QStringLiteral("surface")).set(c.stored, PreferenceKey::currentScrollDirection);
        auto reader = makeReader(ReadingSurface::chaptersBook(2));
        auto container = show(reader);
        EXPECT_EQ(configuration->scrollDirection, c.expected) << c.stored;
        EXPECT_EQ(configuration->canChangeScrollDirection, c.canChange) << c.stored;
        const auto center = container->contentViewController();
        EXPECT_EQ(container->centerNavigationController()->isNavigationBarHidden(), true);
        EXPECT_EQ(configuration->shouldHideNavigationOnTap, !c.hideBars);
        EXPECT_EQ(center->pageIndicatorHeight(), c.hideBars ? 0 : 20);
        EXPECT_EQ(center->collectionView()->numberOfItems(0), 2);
        reader->close();
    }
}

TEST_F(ReadingSurfaceTest, PagesMoveAndTheLastCompletedMoveDecidesTheCurrentPage) {
    auto listener = std::make_shared<Listener>();
    auto reader = makeReader(ReadingSurface::chaptersBook(4));
    reader->setDelegate(listener);
    auto container = show(reader);
    const auto center = container->contentViewController();
    EXPECT_EQ(listener->readyWhenTold, QList<bool>{true}); // told after the first reload
    EXPECT_EQ(playersMade, 0); // no media overlays, no speech
    EXPECT_EQ(reader->readerAudioPlayer(), nullptr);
    ASSERT_TRUE(onPage(center, 1));
    EXPECT_EQ(center->previousPageNumber(), 0);
    EXPECT_EQ(center->nextPageNumber(), 2);
    EXPECT_EQ(center->pageWidth(), 400);
    EXPECT_EQ(center->pageHeight(), 600);
    EXPECT_EQ(center->pageIndicator()->totalMinutes, 4);
    EXPECT_EQ(center->pageIndicator()->totalPages, 3); // 1800 ÷ 600
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c1.xhtml")));

    // Two moves under way at once: both end on what the collection view shows last.
    auto third = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageWith(3, false); });
    auto second = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageWith(2, false); });
    Platform::blockingWait(third);
    Platform::blockingWait(second);
    ASSERT_TRUE(onPage(center, 2));
    EXPECT_EQ(center->previousPageNumber(), 1);
    EXPECT_EQ(center->nextPageNumber(), 3);
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c2.xhtml")));

    run([center] { return center->changePageWith(QStringLiteral("Text/c4.xhtml"), false); });
    ASSERT_TRUE(onPage(center, 4));
    EXPECT_TRUE(center->isLastPage());
    EXPECT_EQ(center->nextPageNumber(), 4);
    EXPECT_EQ(center->getCurrentChapterName(), QStringLiteral("Chapter 4"));
    EXPECT_EQ(center->getCurrentChapterProgress(), 100);

    // A link to nothing in the book stays, and the page is refreshed all the same.
    run([center] { return center->changePageWith(QStringLiteral("missing.xhtml"), false); });
    EXPECT_EQ(center->currentPageNumber(), 4);
    // Pages outside the book change nothing.
    run([center] { return center->changePageWith(0, false); });
    run([center] { return center->changePageWith(5, false); });
    EXPECT_EQ(center->currentPageNumber(), 4);

    // The animated move to the previous page runs on the test clock.
    auto back = Platform::Task<void>::on(Platform::MainActor::shared(), [center] { return center->changePageToPrevious(); });
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(50ms);
        return center->currentPageNumber() == 3;
    }));
    Platform::blockingWait(back);
    ASSERT_TRUE(onPage(center, 3));
}

TEST_F(ReadingSurfaceTest, ThePositionSurvivesAReopen) {
    auto reader = makeReader(ReadingSurface::chaptersBook(4));
    auto container = show(reader);
    auto center = container->contentViewController();
    run([center] { return center->changePageWith(3, false); });
    ASSERT_TRUE(onPage(center, 3));
    fakeOf(center->currentPageCell())->offset = QPointF(0, 250);
    reader->close();
    ASSERT_TRUE(waitUntil([&] { return reader->savedPositionForCurrentBook().has_value(); }));
    const QVariantMap saved = *reader->savedPositionForCurrentBook();
    EXPECT_EQ(saved.value(QStringLiteral("pageNumber")).toInt(), 3);
    EXPECT_EQ(saved.value(QStringLiteral("pageOffsetX")).toDouble(), 0.0);
    EXPECT_EQ(saved.value(QStringLiteral("pageOffsetY")).toDouble(), 250.0);
    container.reset();
    window.reset();

    auto reopened = makeReader(ReadingSurface::chaptersBook(4));
    auto again = show(reopened);
    center = again->contentViewController();
    ASSERT_TRUE(onPage(center, 3));
    ASSERT_TRUE(waitUntil([&] { return fakeOf(center->currentPageCell())->offsets.contains(QPointF(0, 250)); }));
    EXPECT_TRUE(fakeOf(center->currentPageCell())->resourcePath.endsWith(QLatin1String("Text/c3.xhtml")));
}

TEST_F(ReadingSurfaceTest, AnUnusableSavedPageStartsAtTheFirstPage) {
    const QVariant pages[] = {QVariant(0), QVariant(-2), QVariant(99), QVariant(QStringLiteral("3")), QVariant(2.0)};
    for (const QVariant& page : pages) {
        auto reader = makeReader(ReadingSurface::chaptersBook(3));
        auto container = show(reader, false);
        reader->setSavedPositionForCurrentBook(
            QVariantMap{{QStringLiteral("pageNumber"), page}, {QStringLiteral("pageOffsetY"), 300.0}});
        ASSERT_TRUE(waitUntil([&] { return reader->isReaderReady(); })) << page.toString().toStdString();
        const auto center = container->contentViewController();
        ASSERT_TRUE(onPage(center, 1)) << page.toString().toStdString();
        EXPECT_FALSE(fakeOf(center->currentPageCell())->offsets.contains(QPointF(0, 300)));
        container.reset();
        window.reset();
    }
}

TEST_F(ReadingSurfaceTest, APageCellHoldsItsPageViewAndPassesItsEventsOn) {
    PageCell::View view(maker());
    const auto cell = view.cell();
    // The page view's place fills the content view from the start.
    view.resize(300, 200);
    ASSERT_NE(cell->pageViewHost(), nullptr);
    EXPECT_EQ(cell->pageViewHost()->parentWidget(), view.contentView());
    view.show();
    Platform::layoutIfNeeded(view.contentView());
    EXPECT_EQ(cell->pageViewHost()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(cell->page(), cell->page());
    EXPECT_EQ(cell->pageView(), cell->page());

    // Without a delegate nothing is passed on and the HTML question has no answer.
    EXPECT_EQ(cell->htmlContentForPage(*cell->page(), QStringLiteral("<html/>")), std::nullopt);
    cell->pageTap(nullptr);
    // Without a web view no script runs and there is no text.
    std::optional<QString> text = QStringLiteral("unset");
    run([cell, &text]() -> Platform::Async<void> { text = co_await cell->getBodyText(); });
    EXPECT_EQ(text, std::nullopt);
    cell->refreshPageMode(); // no reader: nothing

    struct Recorder final : EPUBReaderPageCellDelegate {
        void pageWillLoad(PageCell& c) override { seen.append(&c); }
        void pageDidLoad(PageCell& c) override { seen.append(&c); }
        void pageTap(Platform::UIGestureRecognizer*) override { ++taps; }
        Platform::UIViewController* viewControllerForPresentingUIReferenceLibrary() override { return nullptr; }
        std::optional<QString> htmlContentForPage(PageCell& c, const QString& html) override {
            seen.append(&c);
            return html + QStringLiteral("!");
        }
        QList<PageCell*> seen;
        int taps = 0;
    };
    auto recorder = std::make_shared<Recorder>();
    cell->setDelegate(recorder);
    cell->pageDidLoad(*cell->page());
    cell->pageTap(nullptr);
    EXPECT_EQ(cell->htmlContentForPage(*cell->page(), QStringLiteral("<p/>")), QStringLiteral("<p/>!"));
    EXPECT_EQ(recorder->seen, (QList<PageCell*>{cell.get(), cell.get()}));
    EXPECT_EQ(recorder->taps, 1);
}

TEST_F(ReadingSurfaceTest, ABookThatCannotBeOpenedShowsTheErrorAndGoes) {
    testbooks::BookFiles files = ReadingSurface::chaptersBook(1);
    files.packagePath = QStringLiteral("OEBPS/missing.opf"); // the container names a package that is not there
    QMap<QString, QByteArray> entries = files.files();
    entries.remove(QStringLiteral("OEBPS/missing.opf"));
    auto reader = EPUBReader::make(
        std::make_shared<testbooks::MemoryDecompressor>(QStringLiteral("/books/Broken.epub"), entries), configuration,
        dir.filePath(QStringLiteral("broken")));
    auto presenter = std::make_shared<Platform::UIViewController>();
    window = std::make_unique<QWidget>();
    window->resize(400, 600);
    presenter->view()->setParent(window.get());
    window->show();
    auto container = ReaderContainer::make(reader, maker());
    presenter->present(container, false);
    ASSERT_TRUE(waitUntil([&] { return container->presentedViewController() != nullptr; }));
    auto* alert = dynamic_cast<Platform::UIAlertController*>(container->presentedViewController().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("Error"));
    EXPECT_FALSE(alert->message().isEmpty());
    ASSERT_EQ(alert->actions().size(), 1U);
    EXPECT_EQ(alert->actions()[0].title(), QStringLiteral("OK"));
    EXPECT_TRUE(container->errorOnLoad());
    EXPECT_FALSE(reader->isReaderOpen());
    EXPECT_FALSE(reader->isReaderReady());
    EXPECT_EQ(container->contentViewController()->totalPages(), 0);
}

} // namespace
