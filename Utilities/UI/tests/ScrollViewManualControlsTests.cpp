#include "UtilitiesUITestSupport.h"

#include <Utilities/ScrollViewManualControls.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/Concurrency/Testing.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace Utilities;
using Controls = ScrollViewManualControls;
using Position = Controls::IndicatorPosition;
using State = Platform::UIGestureRecognizer::State;
using namespace std::chrono_literals;

namespace {

struct Stage {
    Platform::Testing::TestClock clock;
    QWidget window;
    Platform::UIScrollView* scroll = new Platform::UIScrollView(&window);
    Platform::UIPanGestureRecognizer* pan = new Platform::UIPanGestureRecognizer;
    int begins = 0, ends = 0;
    std::vector<Controls::Indicator> navigations;
    std::unique_ptr<Controls> controls;

    explicit Stage(std::optional<Controls::NavigationControl> navigation = std::nullopt) {
        Platform::setFrame(&window, QRectF(0, 0, 400, 800));
        Platform::setFrame(scroll, QRectF(0, 0, 400, 800));
        scroll->setContentSize(QSizeF(400, 3000));
        Platform::addGestureRecognizer(scroll, pan);
        controls = std::make_unique<Controls>(
            scroll, nullptr, pan, std::move(navigation),
            [this] { return Controls::PullControl::withAction([this] { ++begins; }); },
            [this] { return Controls::PullControl::withAction([this] { ++ends; }); });
        controls->setScrollBeginPosition(Position::top);
        controls->setScrollEndPosition(Position::bottom);
    }
    void drag(double y) {
        pan->setState(State::changed);
        scroll->setContentOffset(QPointF(0, y));
    }
};

} // namespace

TEST(ScrollViewManualControls, APullPastTheTopShowsTheArrowAndTriggersAtAQuarter) {
    Stage stage;
    QWidget* arrow = stage.controls->pullContainer(Controls::Indicator::begin);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(Platform::frame(arrow), QRectF(0, -110, 400, 100));
    struct Step { double offset; double alpha; int actions; };
    for (const Step& step : {Step{-10, 0, 0}, Step{-20, 0, 0}, Step{-30, 0.5, 0}, Step{-40, 1, 0}, Step{-99, 1, 0}, Step{-100, 1, 1}}) {
        stage.drag(step.offset);
        EXPECT_DOUBLE_EQ(Platform::alpha(arrow), step.alpha) << step.offset;
        EXPECT_EQ(stage.begins, step.actions) << step.offset;
    }
    EXPECT_EQ(stage.pan->state(), State::ended) << "the drag is ended";
    EXPECT_FALSE(stage.scroll->isScrollEnabled());
    stage.scroll->setContentOffset(QPointF(0, -150)); // what is left of the movement
    EXPECT_EQ(stage.begins, 1) << "an ended drag pulls no more";
    ASSERT_TRUE(Platform::Testing::eventually([&] { return stage.clock.pendingTimers() == 1; }));
    stage.clock.advance(500ms);
    EXPECT_TRUE(stage.scroll->isScrollEnabled());
    EXPECT_DOUBLE_EQ(Platform::alpha(arrow), 0);
}

TEST(ScrollViewManualControls, ProgrammaticScrollingNeverPulls) {
    Stage stage;
    stage.pan->setState(State::possible);
    stage.scroll->setContentOffset(QPointF(0, -300));
    stage.scroll->setContentOffset(QPointF(0, 3000));
    EXPECT_EQ(stage.begins + stage.ends, 0);
}

TEST(ScrollViewManualControls, TapOrShowRevealsFirstThenRuns) {
    Stage stage;
    stage.controls->tapOrShowIndicator(Controls::Indicator::end);
    EXPECT_EQ(stage.ends, 0) << "the first request only reveals the arrow";
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.controls->pullContainer(Controls::Indicator::end)), 1);
    stage.controls->tapOrShowIndicator(Controls::Indicator::end);
    EXPECT_EQ(stage.ends, 1);
}

TEST(ScrollViewManualControls, NavigationButtonsSitOnTheEdgesAndReportTheirSide) {
    Controls::NavigationControl navigation{Controls::PullControl::withAction({}).image, ControlBackground::material(8),
                                           QSizeF(30, 60), {4, 4, 4, 4}, Controls::NavigationControl::AlwaysVisible{}, {}};
    std::vector<Controls::Indicator> sides;
    navigation.action = [&sides](Controls::Indicator side) { sides.push_back(side); };
    Stage stage(navigation);
    stage.window.show();
    Platform::layoutIfNeeded(&stage.window);
    ScrollControlIndicator* top = stage.controls->navigationIndicator(Controls::Indicator::begin);
    ScrollControlIndicator* bottom = stage.controls->navigationIndicator(Controls::Indicator::end);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(Platform::frame(top), QRectF(170, 10, 60, 30)) << "turned size, 10 points inside the top";
    EXPECT_EQ(Platform::frame(bottom), QRectF(170, 760, 60, 30));
    EXPECT_EQ(top->orientation(), ScrollControlIndicator::Orientation::pointingUp);
    top->handleTap();
    bottom->handleTap();
    EXPECT_EQ(sides, (std::vector<Controls::Indicator>{Controls::Indicator::begin, Controls::Indicator::end}));
    EXPECT_DOUBLE_EQ(Platform::alpha(stage.controls->navigationControlsContainer()), 1);
    stage.controls.reset();
    stage.scroll->setContentOffset(QPointF(0, 50)); // dropped controls ignore the scroll view
    SUCCEED();
}
