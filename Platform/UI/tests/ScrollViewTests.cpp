/*
 * Drives a UIScrollView with synthetic mouse events and checks the content offset during a drag,
 * after release and through observers. Time comes from a TestClock, so spring-backs move only when
 * a test advances it, and the main queue is run before the final state is read. Drag bundles a
 * view of known size with the press, move and release that the bounce tests share.
 */
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIViewAnimation.h>

#include "UITestSupport.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
    // On release the left button is the one that changed and no button is held any longer; for the
    // other events it is still down.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

/// A 200 x 400 view over content 200 wide and 1000 high, dragged from (100, 200) by `by`.
struct Drag {
    UIScrollView view;
    Drag() {
        view.resize(200, 400);
        view.setContentSize(QSizeF(200, 1000));
    }
    // Presses and moves without releasing, so the view is still dragging afterwards. Moving down
    // gives a negative offset, past the top edge.
    void by(QPointF distance) {
        mouse(&view, QEvent::MouseButtonPress, QPointF(100, 200));
        mouse(&view, QEvent::MouseMove, QPointF(100, 200) + distance);
    }
    // Sent at the press point, yet it does not count as a move back: the spring starts from the
    // pulled offset.
    void release() { mouse(&view, QEvent::MouseButtonRelease, QPointF(100, 200)); }
};

} // namespace

TEST(ScrollView, ADragPullsPastTheEdgesWithResistanceOnlyWhileBouncing) {
    // Past an edge the content moves (1 - 1 / (0.55 d / extent + 1)) x extent for a drag of d:
    // 400 points of height here. The content is no wider than the view: no sideways pull.
    struct Case { bool bounces; QPointF drag; QPointF offset; };
    Testing::TestClock clock;
    // For 100 points: 0.55 x 100 / 400 + 1 = 1.1375, and (1 - 1 / 1.1375) x 400 = 48.35. The drag
    // of -200 stays inside the range of 0 to 600, so it moves the content one to one.
    for (const Case& c : {Case{true, {0, 100}, {0, -48.35}}, Case{true, {0, 300}, {0, -116.81}},
                          Case{true, {-40, 100}, {0, -48.35}}, Case{true, {0, -200}, {0, 200}},
                          Case{false, {0, 300}, {0, 0}}}) {
        Drag drag;
        drag.view.setBounces(c.bounces);
        drag.by(c.drag);
        EXPECT_NEAR(drag.view.contentOffset().x(), c.offset.x(), 0.01) << c.drag.x() << "," << c.drag.y();
        EXPECT_NEAR(drag.view.contentOffset().y(), c.offset.y(), 0.01) << c.drag.x() << "," << c.drag.y();
        EXPECT_TRUE(drag.view.isDragging());
    }
}

TEST(ScrollView, ReleasedOrEndedPullsSpringBackButTurningScrollingOffHoldsThem) {
    Testing::TestClock clock;
    Drag released;
    released.by({0, 300});
    const double pulled = released.view.contentOffset().y();
    released.release();
    EXPECT_TRUE(released.view.isDecelerating());
    clock.advance(60ms);
    // 60 ms is 0.2 of the 0.3 second spring, and what remains of the pull is one minus the
    // progress.
    EXPECT_NEAR(released.view.contentOffset().y(), pulled * (1 - springProgress(1.0, 0, 0.3, 0.2)), 2)
        << "springs back, critically damped";
    clock.advance(240ms);
    UITest::runMainQueue();
    EXPECT_EQ(released.view.contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(released.view.isDecelerating());

    Drag held;
    held.by({0, 300});
    held.view.setScrollEnabled(false);
    EXPECT_FALSE(held.view.isDragging()) << "turning scrolling off ends the drag";
    // The drag is already over, so neither this move nor the release after it may shift the
    // content or start the spring.
    mouse(&held.view, QEvent::MouseMove, QPointF(100, 600));
    held.release();
    clock.advance(300ms);
    UITest::runMainQueue();
    EXPECT_NEAR(held.view.contentOffset().y(), -116.81, 0.01) << "held where the drag ended";
    held.view.setScrollEnabled(true);
    // With scrolling on again, ending the drag explicitly lets the held pull spring back.
    held.view.endDragging();
    clock.advance(300ms);
    UITest::runMainQueue();
    EXPECT_EQ(held.view.contentOffset(), QPointF(0, 0));
}

TEST(ScrollView, ObservationsLastAsLongAsTheirTokens) {
    UIScrollView view;
    view.resize(200, 400);
    const QSizeF initial = view.contentSize();
    std::vector<QPointF> offsets;
    std::vector<std::pair<QSizeF, QSizeF>> sizes;
    // The blocks refer to the vectors above, which outlive the tokens because locals are destroyed
    // in reverse order.
    auto offsetToken = view.observeContentOffset([&offsets](QPointF offset) { offsets.push_back(offset); });
    auto sizeToken = view.observeContentSize([&sizes](QSizeF now, QSizeF before) { sizes.emplace_back(now, before); });
    view.setContentOffset(QPointF(0, 30));
    view.setContentSize(QSizeF(200, 900));
    view.setContentSize(QSizeF(200, 900));
    // Changing the content height to 900 leaves an offset of 30 within range, so no second offset
    // is reported.
    EXPECT_EQ(offsets, (std::vector<QPointF>{{0, 30}}));
    EXPECT_EQ(sizes, (std::vector<std::pair<QSizeF, QSizeF>>{{{200, 900}, initial}, {{200, 900}, {200, 900}}}))
        << "every assignment, with the size before it";
    offsetToken.reset();
    sizeToken.reset();
    view.setContentOffset(QPointF(0, 60));
    view.setContentSize(QSizeF(200, 100));
    EXPECT_EQ(offsets.size(), 1u);
    EXPECT_EQ(sizes.size(), 2u);
}
