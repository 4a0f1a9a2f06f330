/*
 * Exercises a title view that opens a detail controller in a pop-over when tapped. A tap selects
 * the view and dims its indicator; closing the pop-over undoes both and hands the detail to a
 * callback. Colours and sizes are checked on laid-out frames and drawn pixels, while the pop-over
 * test moves a test clock and then runs the main queue, so that its animations end without real
 * waiting. When UTILITIES_UI_PNG_DIR is set, pictures are saved too, and no check depends on them.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/NavigationTitleWithDetailView.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace Utilities;
using Style = NavigationTitleWithDetailView::Style;
using namespace std::chrono_literals;

TEST(NavigationTitleWithDetailView, StylesColourTitleCircleAndChevron) {
    NavigationTitleWithDetailView view;
    // Reads the view anew at each call, so it can be used after every change of style. The
    // circle's colour is dereferenced, so the circle must have a background colour in each style.
    const auto colours = [&view] {
        return std::tuple{view.titleLabel()->palette().color(QPalette::WindowText),
                          *Platform::backgroundColor(view.indicatorCircle()), Platform::tintColor(view.indicatorImageView())};
    };
    EXPECT_EQ(view.style(), Style::light);
    EXPECT_EQ(colours(), std::tuple(QColor(Qt::white), QColor(Qt::lightGray), QColor(Qt::darkGray)));
    view.setStyle(Style::dark);
    EXPECT_EQ(colours(), std::tuple(QColor(Qt::black), QColor(Qt::lightGray), QColor(Qt::darkGray)));
    view.setStyle(Style::automatic);
    // For this style only the chevron is compared; the title's colour is left open here.
    EXPECT_EQ(std::get<2>(colours()), QColor(142, 142, 147)) << "system grey";

    Platform::setFrame(&view, QRectF(0, 0, 200, 30));
    // The frames below are valid only after this layout. An inset of 3 on both sides of the
    // 24-point box leaves a circle 18 points wide.
    Platform::layoutIfNeeded(&view);
    EXPECT_EQ(view.indicator()->width(), 24);
    EXPECT_EQ(Platform::frame(view.indicatorCircle()).left(), 3) << "inset 3 points in its box";
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty()) {
        view.setStyle(Style::dark);
        view.setTitle(QStringLiteral("Library"));
        Platform::setBackgroundColor(&view, QColor(Qt::white));
        view.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/navigation-title.png"));
    }
}

TEST(NavigationTitleWithDetailView, TheChevronSitsInACircle) {
    // Rows as tall as the box (24) and taller: the circle stays round, 3 points inside its box.
    for (const int height : {24, 36}) {
        NavigationTitleWithDetailView view;
        view.setStyle(Style::dark);
        view.setTitle(QStringLiteral("Library"));
        Platform::setBackgroundColor(&view, QColor(Qt::white));
        // Only the height changes between the two runs. A circle that took its height from the row
        // would pass at 24 and fail at 36.
        Platform::setFrame(&view, QRectF(0, 0, 200, height));
        view.show();
        Platform::layoutIfNeeded(&view);
        const QImage picture = view.grab().toImage();
        if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
            picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/navigation-title-circle-%1.png").arg(height));
        // The circle within the chevron's box: pixels more than half way from the white
        // background to its light grey (its edge is smoothed).
        const QRect box(view.indicator()->mapTo(&view, QPoint()), view.indicator()->size());
        // Starts as a null rectangle; joining it with single pixels makes it grow into the box
        // around all matching ones.
        QRect circle;
        // Light grey is 192, so the limit is (255 + 192) / 2 = 223: the white background stays
        // out, while the circle and the darker chevron inside it count.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qGray(picture.pixel(x, y)) < (255 + qGray(QColor(Qt::lightGray).rgb())) / 2)
                    circle |= QRect(x, y, 1, 1);
        // Its smoothed edge may leave a row or column under half covered.
        EXPECT_NEAR(circle.width(), 18, 1) << height;
        EXPECT_NEAR(circle.height(), 18, 1) << height << ": a circle, not a pill";
        EXPECT_NEAR(circle.left() - box.left(), 3, 1) << height;
        EXPECT_NEAR(circle.center().y(), box.center().y(), 1) << height;
    }
}

TEST(NavigationTitleWithDetailView, ATapWithoutDetailOrPresenterDimsAndShowsNothing) {
    NavigationTitleWithDetailView view;
    auto presenter = std::make_shared<Platform::UIViewController>();
    view.presenterViewController = presenter;
    // This tap has a presenter but no detail; the second one below has a detail, after the test
    // has let go of its presenter. Both must still dim the view.
    view.handleTap();
    EXPECT_TRUE(view.isSelected());
    EXPECT_DOUBLE_EQ(Platform::alpha(view.indicator()), 0.6);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // Put back first, so that a selected view afterwards can only be the work of the second tap.
    view.setSelected(false);
    view.detailViewController = [] { return std::make_shared<Platform::UIViewController>(); };
    presenter.reset();
    view.handleTap();
    EXPECT_TRUE(view.isSelected()) << "stays dimmed until set again";
}

TEST(NavigationTitleWithDetailView, TheDismissedPopoverReportsItsDetail) {
    // Created before the views and before the first animation, and destroyed after them.
    Platform::Testing::TestClock clock;
    QWidget window;
    window.resize(900, 700);
    auto presenter = std::make_shared<Platform::UIViewController>();
    presenter->view()->setParent(&window);
    presenter->view()->resize(900, 700);
    window.show();
    NavigationTitleWithDetailView view(presenter->view());
    view.setTitle(QStringLiteral("Library"));
    view.show();
    Platform::setFrame(&view, QRectF(300, 10, 200, 30));
    view.presenterViewController = presenter;
    auto detail = std::make_shared<Platform::UIViewController>();
    // The closure hands out this same object at every call, which lets the test compare the
    // reported controller with it at the end.
    view.detailViewController = [detail] { return detail; };
    std::shared_ptr<Platform::UIViewController> reported;
    view.onDetailViewControllerDismiss = [&reported](std::shared_ptr<Platform::UIViewController> controller) {
        reported = std::move(controller);
    };

    view.handleTap();
    // Time first, then the queue: the advance lets the animation finish, and the queue runs what
    // was posted meanwhile.
    clock.advance(1s);
    UtilitiesUITest::runMainQueue();
    // What gets presented is a controller around the detail, not the detail itself, so the test
    // looks for the detail's view inside it.
    const auto wrapper = presenter->presentedViewController();
    ASSERT_TRUE(wrapper);
    EXPECT_TRUE(wrapper->view()->isAncestorOf(detail->view()));
    // The open pop-over follows every new preferred size of the detail.
    for (const QSize size : {QSize(320, 240), QSize(260, 140)}) {
        // The size has to travel from the detail to its wrapper and on to the open pop-over. The
        // second size is smaller than the first, so shrinking is covered as well as the first
        // change.
        detail->setPreferredContentSize(size);
        EXPECT_EQ(wrapper->preferredContentSize(), size) << "the detail's size is passed on";
        EXPECT_EQ(wrapper->view()->size(), size) << "the pop-over resizes while open";
        EXPECT_EQ(detail->view()->size(), size);
    }
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty()) {
        Platform::setBackgroundColor(detail->view(), QColor(Qt::darkCyan));
        Platform::setBackgroundColor(presenter->view(), QColor(Qt::darkGray));
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/navigation-title-popover.png"));
    }
    // Opening and resizing must not count as a dismissal.
    EXPECT_FALSE(reported);

    // Closed through the presenter and not through the title view, which must hear of it all the
    // same.
    presenter->dismiss(true);
    clock.advance(1s);
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(reported, detail);
    EXPECT_FALSE(view.isSelected());
    EXPECT_DOUBLE_EQ(Platform::alpha(view.indicator()), 1.0);
    // The view lives on the stack, so it is taken from its parent widget, which would otherwise
    // count it among the children it deletes.
    view.setParent(nullptr);
}
