#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIPageViewController.h>
#include <Platform/UI/UISegmentedControl.h>

#include "UITestSupport.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

struct Book : UIPageViewControllerDataSource, UIPageViewControllerDelegate {
    std::vector<std::shared_ptr<UIViewController>> pages;
    int finished = 0;
    std::shared_ptr<UIViewController> at(UIViewController& page, int step) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].get() == &page) {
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
        finished += completed ? 1 : 0;
    }
};

void swipe(QWidget* view, double dx) {
    auto send = [view](QEvent::Type type, QPointF at) {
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
    UITest::runMainQueue();
    EXPECT_TRUE(completed);
    EXPECT_EQ(book->pages[0]->view()->parentWidget(), view);
    EXPECT_EQ(book->finished, 0) << "pages set in code tell the delegate nothing";

    swipe(view, -120);
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    EXPECT_EQ(book->pages[0]->parent(), nullptr);
    EXPECT_EQ(book->pages[1]->parent(), pages);
    swipe(view, -20); // too short
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    swipe(view, -120);
    EXPECT_FALSE(pages->turnPage(UIPageViewController::NavigationDirection::forward)) << "no page after the last";
    swipe(view, 120);
    EXPECT_EQ(pages->viewControllers().front(), book->pages[1]);
    EXPECT_EQ(book->finished, 3);
}

TEST(PageView, ATitleViewTakesTheTitlesPlace) {
    auto root = std::make_shared<UIViewController>();
    auto navigation = UINavigationController::withRoot(root);
    auto* segments = new UISegmentedControl({"Contents", "Highlights"});
    root->navigationItem().setTitleView(segments);
    QWidget* bar = navigation->navigationBar();
    EXPECT_EQ(segments->parentWidget(), bar);
    EXPECT_TRUE(segments->isVisibleTo(bar));
}
