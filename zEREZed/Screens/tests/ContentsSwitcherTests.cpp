/*
 * Drives a PageViewController that holds a chapter list and a highlight list behind a segmented
 * control, presented in a navigation controller. The tests open it through `open()`, act on it by
 * a segment tap, a page turn, a bar button or a resize, then compare the page shown with the
 * selected segment, the reader's stored menu index or the geometry. The reader and configuration
 * are shared by all openings within a test, which is how one opening can influence the next.
 * `navigation` and `presenter` are replaced on each `open()`, so checks through them concern the
 * latest opening. `settle()` has to run after a change before its visible result is read.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/ChapterListViewController.h>
#include <zEREZed/Screens/HighlightListViewController.h>
#include <zEREZed/Screens/PageViewController.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

#include <QCoreApplication>

using namespace zEREZed;
using namespace std::chrono_literals;

namespace {

using Center = ScreensTest::FakeCenter<testbooks::ScrollingCell>;
using Container = ScreensTest::FakeContainer<Center>;

// Satisfies the chapter list's constructor; both callbacks are empty, so choosing a chapter or
// dismissing the list has no effect that these tests could observe.
struct NoDelegate final : EPUBReaderChapterListDelegate {
    void chapterList(ChapterListViewController&, const Platform::IndexPath&, const ePUB::TOCReferencePtr&) override {}
    void chapterListWithDidDismissedChapterList(ChapterListViewController&) override {}
};

class ContentsSwitcher : public ScreensTest::ReaderFixture {
protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        container->held = reader;
        reader->setReaderContainer(container);
        auto resource = std::make_shared<ePUB::Resource>();
        reader->book()->spine.spineReferences.append({true, resource});
        // "Chapter One" points at the resource that is also the only spine entry, while "Chapter
        // Two" has no resource, so the list is built with a linked and an unlinked entry.
        reader->book()->flatTableOfContents = {
            std::make_shared<ePUB::TOCReference>(QStringLiteral("Chapter One"), resource, std::nullopt),
            std::make_shared<ePUB::TOCReference>(QStringLiteral("Chapter Two"), nullptr, std::nullopt)};
    }

    /// Builds the switcher as the reader screen does, in a navigation controller.
    std::shared_ptr<PageViewController> open() {
        auto switcher = std::make_shared<PageViewController>(reader, configuration);
        // Pages and titles are assigned before the switcher is presented, and in the same order:
        // segment 0 belongs to viewControllerOne and segment 1 to viewControllerTwo.
        switcher->viewControllerOne =
            std::make_shared<ChapterListViewController>(reader, configuration, reader->book(), chapterDelegate);
        switcher->viewControllerTwo = std::make_shared<HighlightListViewController>(reader, configuration);
        switcher->segmentedControlItems = {configuration->localizedContentsTitle,
                                           configuration->localizedHighlightsTitle};
        // Both controllers are kept in members so that they outlive this call; the caller receives
        // only the switcher. A second `open()` overwrites them.
        navigation = Platform::UINavigationController::withRoot(switcher);
        presenter = std::make_shared<Platform::UIViewController>();
        presenter->present(navigation, false);
        settle();
        // The window is sized only after the first settle, once the presentation has been
        // processed; the second settle delivers the resize, so callers start from a finished 375
        // by 500 layout.
        navigation->view()->window()->resize(375, 500);
        settle();
        return switcher;
    }
    // One small step of the test clock followed by one round of Qt events. Work that needs several
    // rounds must call this repeatedly, as the close button test does.
    void settle() {
        clock.advance(1ms);
        QCoreApplication::processEvents();
    }
    // Imitates a user's tap in two steps: the index is changed first, so that a handler of
    // valueChanged already finds the new choice when the action is sent.
    static void tapSegment(PageViewController& switcher, int segment) {
        switcher.segmentedControl()->setSelectedSegmentIndex(segment);
        switcher.segmentedControl()->sendActions(Platform::UIControlEvents::valueChanged);
    }
    // Compares by identity and demands exactly one visible controller, so a leftover second page
    // fails the check too.
    static bool shows(const PageViewController& switcher, const std::shared_ptr<Platform::UIViewController>& page) {
        return switcher.viewControllers().size() == 1 && switcher.viewControllers().front() == page;
    }

    Platform::Testing::TestClock clock;
    std::shared_ptr<Container> container = std::make_shared<Container>();
    std::shared_ptr<NoDelegate> chapterDelegate = std::make_shared<NoDelegate>();
    std::shared_ptr<Platform::UINavigationController> navigation;
    std::shared_ptr<Platform::UIViewController> presenter;
};

} // namespace

TEST_F(ContentsSwitcher, OpensOnTheStoredPage) {
    struct Case {
        std::optional<qint64> stored;
        int index;
    };
    // Indexes that name neither page open the contents.
    const Case cases[] = {{std::nullopt, 0}, {0, 0}, {1, 1}, {2, 0}, {-3, 0}, {1LL << 40, 0}};
    for (const Case& c : cases) {
        // The case without a stored index must stay first. All cases share one reader, so after
        // any write an empty case would see the index left by the case before it.
        if (c.stored) {
            reader->setCurrentMenuIndex(*c.stored);
        }
        auto switcher = open();
        EXPECT_EQ(switcher->index(), c.index);
        EXPECT_EQ(switcher->segmentedControl()->selectedSegmentIndex(), c.index);
        // Stops the test here if a page is missing, because the next line indexes this list with 0
        // or 1.
        ASSERT_EQ(switcher->viewList().size(), 2u);
        EXPECT_TRUE(shows(*switcher, switcher->viewList()[c.index]));
        EXPECT_EQ(switcher->segmentedControl()->titleForSegment(1), "Highlights");
    }
}

TEST_F(ContentsSwitcher, TheSegmentChoiceIsStoredButASwipeIsNot) {
    auto switcher = open();
    tapSegment(*switcher, 1);
    EXPECT_TRUE(shows(*switcher, switcher->viewControllerTwo));
    EXPECT_EQ(reader->currentMenuIndex(), 1);
    // Lets go of the first navigation controller. The choice reaches the next switcher through the
    // reader, which both were built with.
    navigation.reset();
    auto again = open();
    EXPECT_TRUE(shows(*again, again->viewControllerTwo)) << "the next opening starts on the highlights";

    // Going back to segment 0 stores 0, so the forward turn below ends with page 1 shown and 0
    // stored; the two values differ and a swipe that stored its page would be noticed.
    tapSegment(*again, 0);
    EXPECT_EQ(reader->currentMenuIndex(), 0);
    ASSERT_TRUE(again->turnPage(Platform::UIPageViewController::NavigationDirection::forward));
    EXPECT_TRUE(shows(*again, again->viewControllerTwo));
    EXPECT_EQ(again->segmentedControl()->selectedSegmentIndex(), 1);
    EXPECT_EQ(reader->currentMenuIndex(), 0) << "a swipe stores nothing";

    // No page after the last nor before the first; a segment out of range changes nothing.
    EXPECT_FALSE(again->turnPage(Platform::UIPageViewController::NavigationDirection::forward));
    // Has to succeed, since the second reverse turn and the out-of-range tap below both assume
    // that the contents page is showing.
    ASSERT_TRUE(again->turnPage(Platform::UIPageViewController::NavigationDirection::reverse));
    EXPECT_FALSE(again->turnPage(Platform::UIPageViewController::NavigationDirection::reverse));
    // A controller that is not one of the two pages has no neighbour on either side, so both
    // lookups give null.
    Platform::UIViewController stranger;
    EXPECT_EQ(again->viewControllerAfter(*again, stranger), nullptr);
    EXPECT_EQ(again->viewControllerBefore(*again, stranger), nullptr);
    tapSegment(*again, 5);
    EXPECT_TRUE(shows(*again, again->viewControllerOne));
    EXPECT_EQ(reader->currentMenuIndex(), 0);
}

TEST_F(ContentsSwitcher, TheBarFollowsTheNightMode) {
    // Set before opening, and slightly off white, so the pixel check below can tell the configured
    // colour from a plain white background.
    configuration->daysModeNavBackground = QColor(250, 250, 240);
    auto day = open();
    EXPECT_EQ(navigation->standardAppearance().backgroundColor, configuration->daysModeNavBackground);
    EXPECT_EQ(navigation->standardAppearance().titleColor, QColor(Qt::black));
    EXPECT_EQ(navigation->standardAppearance().tintColor, configuration->tintColor);
    EXPECT_EQ(day->preferredStatusBarStyle(), Platform::UIStatusBarStyle::default_);
    EXPECT_EQ(day->navigationItem().titleView(), day->segmentedControl());
    ASSERT_TRUE(day->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(day->navigationItem().leftBarButtonItem()->image().isNull()) << "the close icon";
    const QImage picture = ScreensTest::ReaderFixture::snapshot(*navigation->view(), QStringLiteral("contents-switcher"));
    // Two pixels in from the top left corner lies on the bar's background, away from the close
    // icon and the segments.
    EXPECT_EQ(picture.pixelColor(2, 2), configuration->daysModeNavBackground);

    // The mode is switched between openings, and `open()` replaces `navigation`, so the appearance
    // checks below read the second controller's bar.
    reader->setNightMode(true);
    auto night = open();
    EXPECT_EQ(navigation->standardAppearance().backgroundColor, configuration->nightModeMenuBackground);
    EXPECT_EQ(navigation->standardAppearance().titleColor, QColor(Qt::white));
    EXPECT_EQ(night->preferredStatusBarStyle(), Platform::UIStatusBarStyle::lightContent);
    ScreensTest::ReaderFixture::snapshot(*navigation->view(), QStringLiteral("contents-switcher-night"));
}

TEST_F(ContentsSwitcher, TheCloseButtonDismissesIt) {
    auto switcher = open();
    ASSERT_EQ(presenter->presentedViewController(), navigation);
    switcher->navigationItem().leftBarButtonItem()->trigger();
    // Dismissal may take more than one round of events. The loop ends as soon as nothing is
    // presented, and the limit of ten rounds makes a dismissal that never completes fail instead
    // of hang.
    for (int turn = 0; turn < 10 && presenter->presentedViewController(); ++turn) {
        settle();
    }
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

// Each list fills the window under the bar, at the size the window opens with and at every
// size it is given later.
TEST_F(ContentsSwitcher, TheListsFillTheWindowUnderTheBar) {
    auto switcher = open();
    QWidget* window = navigation->view()->window();
    QWidget* bar = navigation->navigationBar();
    const auto list = std::dynamic_pointer_cast<ChapterListViewController>(switcher->viewControllerOne);
    ASSERT_TRUE(list);
    // Translates a view's rectangle into window coordinates, since its own position is relative to
    // its parent and could not be compared with the area under the bar.
    const auto area = [&](QWidget* view) { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); };
    for (const QSize size : {QSize(600, 800), QSize(800, 600), QSize(360, 480)}) {
        window->resize(size);
        settle();
        // The bar's height is read again after each resize. With a height of h, a 600 by 800
        // window leaves a rectangle at (0, h) of 600 by 800 - h.
        const QRect underBar(0, bar->height(), size.width(), size.height() - bar->height());
        ASSERT_GT(bar->height(), 0);
        EXPECT_EQ(area(list->tableView()), underBar) << size.width() << "x" << size.height();
    }
    ScreensTest::ReaderFixture::snapshot(*navigation->view(), QStringLiteral("contents-switcher-resized"));
    tapSegment(*switcher, 1);
    // The loop ended at 360 by 480, so this is a real size change, made while the highlights are
    // the visible page.
    window->resize(600, 800);
    settle();
    EXPECT_EQ(area(switcher->viewControllerTwo->view()), QRect(0, bar->height(), 600, 800 - bar->height()));
}
