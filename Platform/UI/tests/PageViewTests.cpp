/*
 * Checks how a page view controller turns pages by swipe, by call and by the page curl, and how
 * its pages follow the size of the view. Book holds the pages in order, answers which one comes
 * before or after another, and counts the completed turns reported to it as delegate. Swipes are
 * played as mouse events on the page view, while the curl is moved by a test clock and judged by
 * pixels taken from a drawn image. Another test checks that a title view set on a navigation item
 * lands in the bar.
 */
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIPageViewController.h>
#include <Platform/UI/UISegmentedControl.h>

#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

struct Book : UIPageViewControllerDataSource, UIPageViewControllerDelegate {
    std::vector<std::shared_ptr<UIViewController>> pages;
    int finished = 0;
    // Finds the page by address and returns its neighbour, or null at either end and for a page
    // that is not in the book.
    std::shared_ptr<UIViewController> at(UIViewController& page, int step) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].get() == &page) {
                // Signed arithmetic is needed: page 0 with step -1 gives -1, which an unsigned
                // index would wrap to a huge number. With three pages, page 2 and step 1 give 3,
                // which is out of range too.
                const long next = long(i) + step;
                return next >= 0 && next < long(pages.size()) ? pages[next] : nullptr;
            }
        }
        return nullptr;
    }
    std::shared_ptr<UIViewController> viewControllerBefore(UIPageViewController&, UIViewController& page) override {
        return at(page, -1);
    }
    std::shared_ptr<UIViewController> viewControllerAfter(UIPageViewController&, UIViewController& page) override {
        return at(page, 1);
    }
    void didFinishAnimating(UIPageViewController&, bool, const std::vector<std::shared_ptr<UIViewController>>&,
                            bool completed) override {
        // Turns reported as not completed leave the count alone.
        finished += completed ? 1 : 0;
    }
};

// Plays a horizontal drag from x = 150 in two equal moves: a dx of -120 goes through 90 to 30. A
// negative dx asks for the next page, a positive one for the page before.
void swipe(QWidget* view, double dx) {
    auto send = [view](QEvent::Type type, QPointF at) {
        // The held buttons are empty on release, because Qt reports the state after the event.
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(150, 100));
    send(QEvent::MouseMove, QPointF(150 + dx / 2, 100));
    send(QEvent::MouseMove, QPointF(150 + dx, 100));
    send(QEvent::MouseButtonRelease, QPointF(150 + dx, 100));
    UITest::runMainQueue(); // the recognizer is ready again on the next turn
}

} // namespace

TEST(PageView, SwipesTurnThePagesTheDataSourceGives) {
    auto book = std::make_shared<Book>();
    for (int i = 0; i < 3; ++i) {
        book->pages.push_back(std::make_shared<UIViewController>());
    }
    auto pages = std::make_shared<UIPageViewController>(UIPageViewController::TransitionStyle::scroll,
                                                        UIPageViewController::NavigationOrientation::horizontal);
    pages->setDataSource(book);
    pages->setDelegate(book);
    bool completed = false;
    pages->setViewControllers({book->pages[0]}, UIPageViewController::NavigationDirection::forward, false,
                              [&](bool finished) { completed = finished; });
    QWidget* view = UITest::showAsWindow(*pages);
    // The completion block is looked at only after the main queue has run, even though this change
    // is not animated.
    UITest::runMainQueue();
    EXPECT_TRUE(completed);
    EXPECT_EQ(book->pages[0]->view()->parentWidget(), view);
    EXPECT_EQ(book->finished, 0) << "pages set in code tell the delegate nothing";

    swipe(view, -120);
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    // The page that left is released from containment, and the new one takes its place as a child.
    EXPECT_EQ(book->pages[0]->parent(), nullptr);
    EXPECT_EQ(book->pages[1]->parent(), pages);
    swipe(view, -20); // too short
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    swipe(view, -120);
    // The swipe before this reached page 2, where the data source returns null for the next page,
    // so the turn is refused.
    EXPECT_FALSE(pages->turnPage(UIPageViewController::NavigationDirection::forward)) << "no page after the last";
    swipe(view, 120);
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    // Two swipes forward and one back completed. The short swipe and the refused turn add nothing.
    EXPECT_EQ(book->finished, 3);
}

// The page fills the page view at its first size and at every size it is given later, under a
// navigation bar too; so does a page turned to after a resize.
TEST(PageView, ThePageFillsTheViewAndFollowsItsResizes) {
    auto book = std::make_shared<Book>();
    for (int i = 0; i < 2; ++i) {
        book->pages.push_back(std::make_shared<UIViewController>());
    }
    auto pages = std::make_shared<UIPageViewController>(UIPageViewController::TransitionStyle::scroll,
                                                        UIPageViewController::NavigationOrientation::horizontal);
    pages->setDataSource(book);
    pages->setViewControllers({book->pages[0]}, UIPageViewController::NavigationDirection::forward, false);
    auto navigation = UINavigationController::withRoot(pages);
    QWidget* window = navigation->view();
    // Builds only the text shown on failure; the comparisons are made by the checks themselves.
    const auto fills = [&](const std::shared_ptr<UIViewController>& page) {
        const QRect area = pages->view()->geometry();
        const QRect frame = page->view()->geometry();
        return testing::Message() << "page " << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                                  << frame.y() << " in " << area.width() << "x" << area.height();
    };
    // Portrait, landscape and a narrow tall size, so width and height each both grow and shrink on
    // the way.
    for (const QSize size : {QSize(600, 800), QSize(800, 500), QSize(320, 900)}) {
        window->resize(size);
        window->show();
        UITest::runMainQueue();
        // Only the width is compared with the window, since the bar above takes part of the
        // height.
        ASSERT_EQ(pages->view()->width(), size.width()) << "the page view under the bar spans the window";
        // A child's geometry is in its parent's coordinates, so it is compared with rect(), which
        // starts at 0,0, and not with the page view's own geometry.
        EXPECT_EQ(book->pages[0]->view()->geometry(), pages->view()->rect()) << fills(book->pages[0]);
    }
    // The second page was not on show during the resizes, so it has to take the current size when
    // it is turned to.
    ASSERT_TRUE(pages->turnPage(UIPageViewController::NavigationDirection::forward));
    EXPECT_EQ(book->pages[1]->view()->geometry(), pages->view()->rect()) << fills(book->pages[1]);
    window->resize(500, 700);
    UITest::runMainQueue();
    EXPECT_EQ(book->pages[1]->view()->geometry(), pages->view()->rect()) << fills(book->pages[1]);
}

TEST(PageView, ATitleViewTakesTheTitlesPlace) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    auto* segments = new UISegmentedControl({"Contents", "Highlights"});
    root->navigationItem().setTitleView(segments);
    QWidget* bar = navigation->navigationBar();
    // The bar becomes the parent and thus, by Qt's rules, the owner of the segments created with a
    // bare new.
    EXPECT_EQ(segments->parentWidget(), bar);
    // No window is shown here, so isVisible() would be false; isVisibleTo() tells whether the view
    // would show along with the bar.
    EXPECT_TRUE(segments->isVisibleTo(bar));
}

TEST(PageView, ThePageCurlStyleFoldsTheLeavingPageAwayOnTheClock) {
    // Made before the pages, so that the clock is in place for their animations and outlives them.
    Testing::TestClock clock;
    auto book = std::make_shared<Book>();
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green)}) {
        auto page = std::make_shared<UIViewController>();
        setBackgroundColor(page->view(), colour);
        book->pages.push_back(page);
    }
    auto pages = std::make_shared<UIPageViewController>(UIPageViewController::TransitionStyle::pageCurl,
                                                        UIPageViewController::NavigationOrientation::horizontal);
    pages->setDataSource(book);
    pages->setDelegate(book);
    pages->setViewControllers({book->pages[0]}, UIPageViewController::NavigationDirection::forward, true);
    QWidget* view = UITest::showAsWindow(*pages); // 320 × 240
    UITest::runMainQueue();

    // A list instead of a flag, so that a second call of the completion block would show.
    std::vector<bool> completions;
    pages->setViewControllers({book->pages[1]}, UIPageViewController::NavigationDirection::forward, true,
                              [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]) << "the pages change at once";
    clock.advance(200ms); // half way: the fold at 160, the back of the turned half from 80 to 160
    const QImage half = UITest::drawn(view, QStringLiteral("page-curl-half"));
    // The three samples fall in separate zones: 40 is left of the turned part that starts at 80,
    // 120 is within it, and 250 is to the right of the fold at 160.
    EXPECT_EQ(half.pixelColor(40, 120), QColor(Qt::red)) << "the leaving page, still flat";
    const QColor back = half.pixelColor(120, 120);
    // Equal channels above 190 mean a light grey, which rules out the red and blue of the two
    // pages.
    EXPECT_TRUE(back.red() > 190 && back.red() == back.green() && back.green() == back.blue()) << "the back of the page";
    EXPECT_EQ(half.pixelColor(250, 120), QColor(Qt::blue)) << "the new page beyond the fold";
    EXPECT_TRUE(completions.empty());
    // With the 200 ms already played this makes 500 ms, more than the 400 ms that the half-way
    // point implies.
    clock.advance(300ms);
    UITest::runMainQueue();
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(UITest::drawn(view, QStringLiteral("page-curl-done")).pixelColor(40, 120), QColor(Qt::blue));

    // A user's turn back curls the other way: the fold runs from the left edge.
    EXPECT_TRUE(pages->turnPage(UIPageViewController::NavigationDirection::reverse));
    // The delegate hears of this turn at once, before the clock moves. The count is 1 because the
    // earlier changes were set in code.
    EXPECT_EQ(book->finished, 1);
    clock.advance(200ms);
    const QImage back2 = UITest::drawn(view, QStringLiteral("page-curl-reverse-half"));
    EXPECT_EQ(back2.pixelColor(80, 120), QColor(Qt::red)) << "the page coming back, before the fold";
    EXPECT_EQ(back2.pixelColor(280, 120), QColor(Qt::blue)) << "the leaving page, still flat";
    // Lets the curl run to its end, and its queued work be done, before the pages and the clock
    // are destroyed.
    clock.advance(300ms);
    UITest::runMainQueue();
}
