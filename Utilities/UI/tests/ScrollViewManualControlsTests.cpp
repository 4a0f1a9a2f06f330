/*
 * Drives manual scroll controls over a real scroll view and checks when a pull past either end
 * shows its arrow, runs its action and frees the view again. Stage builds the window, the scroll
 * view and the controls, and counts the actions its callbacks run. Tests move the content either
 * by setting a recogniser's state and then an offset, or by mouse events when the controls watch
 * the view's own drags. Time moves when a test advances the stage's clock, so a timed step must be
 * pending first, and queued main-thread work is run before its effect is read.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/ScrollViewManualControls.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace Utilities;
using Controls = ScrollViewManualControls;
using Position = Controls::IndicatorPosition;
using State = Platform::UIGestureRecognizer::State;
using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the controls go first, while the scroll view, its
// parent window and the clock still exist. The pull callbacks capture `this`, which ties a stage
// to the address it was built at.
struct Stage {
    Platform::Testing::TestClock clock;
    QWidget window;
    Platform::UIScrollView* scroll = new Platform::UIScrollView(&window);
    Platform::UIPanGestureRecognizer* pan = nullptr;
    int begins = 0, ends = 0;
    std::vector<Controls::Indicator> navigations;
    std::unique_ptr<Controls> controls;

    /// A 400 x 800 scroll view of 3000 points' height with pull controls on its top and bottom,
    /// watching a pan recogniser of its own (a custom one) or the scroll view's drags.
    explicit Stage(std::optional<Controls::NavigationControl> navigation = std::nullopt, bool customPan = true) {
        Platform::setFrame(&window, QRectF(0, 0, 400, 800));
        Platform::setFrame(scroll, QRectF(0, 0, 400, 800));
        scroll->setContentSize(QSizeF(400, 3000));
        // Without a custom recogniser `pan` stays null and the controls receive that null, so
        // `drag` is only for stages that have one.
        if (customPan) {
            pan = new Platform::UIPanGestureRecognizer;
            Platform::addGestureRecognizer(scroll, pan);
        }
        controls = std::make_unique<Controls>(
            scroll, nullptr, pan, std::move(navigation),
            [this] { return Controls::PullControl::withAction([this] { ++begins; }); },
            [this] { return Controls::PullControl::withAction([this] { ++ends; }); });
        controls->setScrollBeginPosition(Position::top);
        controls->setScrollEndPosition(Position::bottom);
    }
    // Sets the state before the offset, since the controls judge an offset change by whether the
    // recogniser is dragging at that moment; with state `possible` such offsets trigger nothing.
    // `y` is an absolute content offset, negative above the top.
    void drag(double y) {
        pan->setState(State::changed);
        scroll->setContentOffset(QPointF(0, y));
    }
    /// The mouse on the scroll view.
    void mouse(QEvent::Type type, double y) { UtilitiesUITest::sendMouse(scroll, type, QPointF(200, y)); }
    // The pull container must exist; the result is null when it holds no indicator.
    ScrollControlIndicator* arrow(Controls::Indicator side) const {
        return controls->pullContainer(side)->findChild<ScrollControlIndicator*>();
    }
};

} // namespace

TEST(ScrollViewManualControls, APullPastTheTopShowsTheArrowAndTriggersAtAQuarter) {
    Stage stage;
    QWidget* arrow = stage.controls->pullContainer(Controls::Indicator::begin);
    ASSERT_NE(arrow, nullptr);
    // The container is 100 high and ends 10 points above the content: -110 + 100 = -10.
    EXPECT_EQ(Platform::frame(arrow), QRectF(0, -110, 400, 100));
    // The container's scale is kept on its layer and drawn by its arrow.
    struct Step { double offset; double alpha; double scale; int actions; };
    // Opacity rises over pulls of 20 to 40 points: 30 gives (30 - 20) / 20 = 0.5 and 35 gives
    // 0.75. The scale follows the same ramp but never drops below 0.5 during the pull. The action
    // waits for 100 points, a quarter of the view's width of 400, hence the steps at 99 and 100.
    for (const Step& step : {Step{-10, 0, 0.5, 0}, Step{-20, 0, 0.5, 0}, Step{-30, 0.5, 0.5, 0}, Step{-35, 0.75, 0.75, 0},
                             Step{-40, 1, 1, 0}, Step{-99, 1, 1, 0}, Step{-100, 1, 1, 1}}) {
        stage.drag(step.offset);
        EXPECT_DOUBLE_EQ(Platform::alpha(arrow), step.alpha) << step.offset;
        EXPECT_DOUBLE_EQ(Platform::layer(arrow).transform().m11(), step.scale) << step.offset;
        EXPECT_DOUBLE_EQ(Platform::layer(arrow).transform().m22(), step.scale) << step.offset;
        EXPECT_DOUBLE_EQ(stage.arrow(Controls::Indicator::begin)->scale(), step.scale) << step.offset;
        EXPECT_EQ(stage.begins, step.actions) << step.offset;
        if (step.offset == -10 || step.offset == -99) {
            // Drawn above the content, in white over the (dark) colour behind the edge.
            Platform::setBackgroundColor(&stage.window, QColor(40, 40, 40));
            // At -99 the container lies from -110 + 99 = -11 to 89, so its arrow is inside the 120
            // grabbed rows; at -10 it ends at 0, just above them.
            const QImage shown = stage.window.grab(QRect(0, 0, 400, 120)).toImage();
            int white = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    white += shown.pixelColor(x, y).lightness() > 200 ? 1 : 0;
            // One check for both directions: more than 15 light pixels at -99, and at most 15 at
            // -10, where the opacity is 0.
            EXPECT_EQ(white > 15, step.offset == -99) << step.offset << ": " << white;
            if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty() && step.offset == -99)
                shown.save(QString::fromLocal8Bit(folder) + QStringLiteral("/pull-arrow.png"));
        }
    }
    EXPECT_EQ(stage.pan->state(), State::ended) << "the drag is ended";
    EXPECT_FALSE(stage.scroll->isScrollEnabled());
    stage.scroll->setContentOffset(QPointF(0, -150)); // what is left of the movement
    EXPECT_EQ(stage.begins, 1) << "an ended drag pulls no more";
    // The timer that ends the reset is set up asynchronously. Advancing before it is pending would
    // move the clock without firing it.
    ASSERT_TRUE(Platform::Testing::eventually([&] { return stage.clock.pendingTimers() == 1; }));
    stage.clock.advance(500ms);
    EXPECT_TRUE(stage.scroll->isScrollEnabled());
    // The reset leaves the arrow hidden but at full scale, not at the 0.5 with which a pull
    // begins.
    EXPECT_DOUBLE_EQ(Platform::alpha(arrow), 0);
    EXPECT_TRUE(Platform::layer(arrow).transform().isIdentity());
    EXPECT_DOUBLE_EQ(stage.arrow(Controls::Indicator::begin)->scale(), 1);
}

TEST(ScrollViewManualControls, AMouseDragPastTheTopPullsAndTheContentSpringsBack) {
    // With no custom recogniser the controls follow the scroll view's own drags, so the pull has
    // to come from mouse events.
    Stage stage(std::nullopt, false);
    stage.window.show();
    QWidget* arrow = stage.controls->pullContainer(Controls::Indicator::begin);
    // Dragging down from the top: past the edge the content follows ever more slowly (the
    // platform's resistance over the view's 800 points of height).
    struct Step { double y; double offset; double alpha; int actions; };
    stage.mouse(QEvent::MouseButtonPress, 100);
    // The offsets fit 800 * 0.55d / (800 + 0.55d) for a finger distance d: 150 points give 82.5 *
    // 800 / 882.5 = 74.79, short of the 100 needed, and 250 points give 117.33, which triggers.
    for (const Step& step : {Step{115, -8.17, 0, 0}, Step{250, -74.79, 1, 0}, Step{350, -117.33, 1, 1}}) {
        stage.mouse(QEvent::MouseMove, step.y);
        EXPECT_NEAR(stage.scroll->contentOffset().y(), step.offset, 0.01) << step.y;
        EXPECT_DOUBLE_EQ(Platform::alpha(arrow), step.alpha) << step.y;
        EXPECT_EQ(stage.begins, step.actions) << step.y;
    }
    // The pull is finished: the drag is over and the content held where it was.
    EXPECT_FALSE(stage.scroll->isDragging());
    // Scrolling and bouncing are both off while the pulled content is held, so the further move
    // and the release below must neither shift it nor trigger again.
    EXPECT_FALSE(stage.scroll->isScrollEnabled());
    EXPECT_FALSE(stage.scroll->bounces());
    stage.mouse(QEvent::MouseMove, 600);
    stage.mouse(QEvent::MouseButtonRelease, 600);
    EXPECT_NEAR(stage.scroll->contentOffset().y(), -117.33, 0.01);
    EXPECT_EQ(stage.begins, 1);

    ASSERT_TRUE(Platform::Testing::eventually([&] { return stage.clock.pendingTimers() == 1; }));
    // Bouncing returns together with scrolling. Only then does the content past the edge spring
    // back, which the next 400 ms cover.
    stage.clock.advance(500ms);
    EXPECT_TRUE(stage.scroll->isScrollEnabled());
    EXPECT_TRUE(stage.scroll->bounces());
    stage.clock.advance(400ms);
    UtilitiesUITest::runMainQueue();
    EXPECT_EQ(stage.scroll->contentOffset(), QPointF(0, 0)) << "the content springs back";
    EXPECT_FALSE(stage.scroll->isDecelerating());
    EXPECT_EQ(stage.begins, 1) << "springing back pulls nothing";
    EXPECT_DOUBLE_EQ(Platform::alpha(arrow), 0);
}

TEST(ScrollViewManualControls, ControlsDroppedDuringTheResetStillLeaveTheScrollViewFree) {
    Stage stage;
    stage.drag(-100);
    ASSERT_EQ(stage.begins, 1);
    ASSERT_FALSE(stage.scroll->isScrollEnabled());
    ASSERT_TRUE(Platform::Testing::eventually([&] { return stage.clock.pendingTimers() == 1; }));
    // The timer is already pending when the controls go, so giving the scroll view back must not
    // depend on them being alive.
    stage.controls.reset();
    stage.clock.advance(500ms);
    EXPECT_TRUE(stage.scroll->isScrollEnabled());
    EXPECT_TRUE(stage.scroll->bounces());
}

TEST(ScrollViewManualControls, AMouseDragThatStopsShortOrCannotBouncePullsNothing) {
    struct Case { bool bounces; double offsetAtRelease; };
    // Both cases drag 150 points. With bouncing the content reaches -74.79, short of the
    // threshold; without it the offset stays at the edge and there is no pull at all.
    for (const Case& c : {Case{true, -74.79}, Case{false, 0}}) {
        Stage stage(std::nullopt, false);
        stage.window.show();
        stage.scroll->setBounces(c.bounces);
        stage.mouse(QEvent::MouseButtonPress, 100);
        stage.mouse(QEvent::MouseMove, 250);
        EXPECT_NEAR(stage.scroll->contentOffset().y(), c.offsetAtRelease, 0.01) << c.bounces;
        stage.mouse(QEvent::MouseButtonRelease, 250);
        stage.clock.advance(400ms);
        UtilitiesUITest::runMainQueue();
        EXPECT_EQ(stage.scroll->contentOffset(), QPointF(0, 0)) << c.bounces;
        EXPECT_TRUE(stage.scroll->isScrollEnabled());
        EXPECT_EQ(stage.begins + stage.ends, 0) << c.bounces;
    }
}

TEST(ScrollViewManualControls, ObservationsFollowSizeAndOffsetWhateverElseWatches) {
    Stage stage;
    QWidget* end = stage.controls->pullContainer(Controls::Indicator::end);
    EXPECT_EQ(Platform::frame(end), QRectF(0, 3010, 400, 100));
    stage.scroll->setContentSize(QSizeF(400, 3000));
    EXPECT_EQ(stage.controls->pullContainer(Controls::Indicator::end), end) << "the same size rebuilds nothing";
    stage.scroll->setContentSize(QSizeF(400, 1200));
    // The container is fetched again instead of using `end`, because a changed size may have
    // replaced it.
    ASSERT_NE(stage.controls->pullContainer(Controls::Indicator::end), nullptr);
    EXPECT_EQ(Platform::frame(stage.controls->pullContainer(Controls::Indicator::end)), QRectF(0, 1210, 400, 100));

    // A screen that takes the scroll view's "did scroll" afterwards leaves the controls watching.
    int scrolls = 0;
    stage.scroll->didScroll = [&scrolls](Platform::UIScrollView&) { ++scrolls; };
    // The last regular offset is now 1200 - 800 = 400, so this is exactly 100 points past the end.
    // With the old height of 3000 the end would be at 2200 and nothing would trigger.
    stage.drag(400 + 100);
    EXPECT_EQ(stage.ends, 1) << "a quarter of 400 past the end of 1200 in 800";
    EXPECT_EQ(scrolls, 2) << "the drag and the held offset";
}

TEST(ScrollViewManualControls, ProgrammaticScrollingNeverPulls) {
    Stage stage;
    // Outside a drag, even 300 points above the top or 800 past the last regular offset of 2200
    // must not count as a pull.
    stage.pan->setState(State::possible);
    stage.scroll->setContentOffset(QPointF(0, -300));
    stage.scroll->setContentOffset(QPointF(0, 3000));
    EXPECT_EQ(stage.begins + stage.ends, 0);
}

TEST(ScrollViewManualControls, TapOrShowRevealsFirstThenRuns) {
    Stage stage;
    stage.controls->tapOrShowIndicator(Controls::Indicator::end);
    EXPECT_EQ(stage.ends, 0) << "the first request only reveals the arrow";
    stage.clock.advance(300ms);
    UtilitiesUITest::runMainQueue();
    // The reveal stops 99 points past the end: enough for full opacity, one point short of
    // triggering the action by itself.
    EXPECT_EQ(stage.scroll->contentOffset(), QPointF(0, 3000 - 800 + 99));
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.controls->pullContainer(Controls::Indicator::end)), 1);
    stage.controls->tapOrShowIndicator(Controls::Indicator::end);
    EXPECT_EQ(stage.ends, 1);
}

TEST(ScrollViewManualControls, NavigationButtonsSitOnTheEdgesAndReportTheirSide) {
    Controls::NavigationControl navigation{Controls::PullControl::withAction({}).image, ControlBackground::material(8),
                                           QSizeF(30, 60), {4, 4, 4, 4}, Controls::NavigationControl::AlwaysVisible{}, {}};
    // Declared before the stage, so the list outlives the controls whose action refers to it.
    std::vector<Controls::Indicator> sides;
    navigation.action = [&sides](Controls::Indicator side) { sides.push_back(side); };
    Stage stage(navigation);
    stage.window.show();
    // The buttons' frames are read below, so pending layout has to be done first.
    Platform::layoutIfNeeded(&stage.window);
    ScrollControlIndicator* top = stage.controls->navigationIndicator(Controls::Indicator::begin);
    ScrollControlIndicator* bottom = stage.controls->navigationIndicator(Controls::Indicator::end);
    ASSERT_TRUE(top && bottom);
    // The 30 x 60 size becomes 60 x 30 and is centred: (400 - 60) / 2 = 170. The bottom button
    // starts at 800 - 30 - 10 = 760.
    EXPECT_EQ(Platform::frame(top), QRectF(170, 10, 60, 30)) << "turned size, 10 points inside the top";
    EXPECT_EQ(Platform::frame(bottom), QRectF(170, 760, 60, 30));
    EXPECT_EQ(top->orientation(), ScrollControlIndicator::Orientation::pointingUp);
    top->handleTap();
    bottom->handleTap();
    EXPECT_EQ(sides, (std::vector<Controls::Indicator>{Controls::Indicator::begin, Controls::Indicator::end}));
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.controls->navigationControlsContainer()), 1);
    stage.controls.reset();
    stage.scroll->setContentOffset(QPointF(0, 50)); // dropped controls ignore the scroll view
    // There is no value to compare; the test passes if the offset change does not reach destroyed
    // controls.
    SUCCEED();
}
