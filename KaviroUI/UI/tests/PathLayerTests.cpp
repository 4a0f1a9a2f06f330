/*
 * Tests how the shape layer animates its path and its rotation, with a test clock in place of real
 * time. The path test reads duration and curve from the open transaction and follows the width of
 * a growing square. The rotation test starts two rotations and checks which one sets the angle.
 */
#include <KaviroUI/AnimatablePathShapeLayer.h>

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/CATransaction.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <numbers>

namespace KaviroUI {
namespace {

using namespace std::chrono_literals;

QPainterPath square(double side)
{
    QPainterPath path;
    path.addRect(0, 0, side, side);
    return path;
}

TEST(AnimatablePathShapeLayer, aPathChangeTakesTheTransactionsDurationAndTiming)
{
    Platform::Testing::TestClock clock;
    AnimatablePathShapeLayer layer;
    layer.setPath(square(10));
    EXPECT_EQ(layer.path(), square(10)) << "nothing shown before: no animation";

    Platform::CATransaction::begin();
    Platform::CATransaction::setAnimationDuration(0.2);
    Platform::CATransaction::setAnimationTimingFunction(Platform::easeInEaseOut());
    // Asking for the action only describes the animation; the path changes with setPath() below.
    const auto action = layer.action("path");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->keyPath, "path");
    EXPECT_EQ(action->duration, 0.2);
    EXPECT_EQ(action->timingFunction, Platform::easeInEaseOut());
    EXPECT_FALSE(layer.action("lineWidth")) << "other keys animate as on any shape layer";
    layer.setPath(square(30));
    Platform::CATransaction::commit();

    // The model path jumps to the new value at once, while path() gives the shape shown at the
    // moment.
    EXPECT_EQ(layer.modelPath(), square(30));
    EXPECT_TRUE(layer.isAnimatingPath());
    // Half the time, half the way (the curve is symmetric); slow at the start.
    const struct { std::chrono::milliseconds at; double width; double tolerance; } table[] = {
        {20ms, 10 + 20 * 0.0197, 0.1}, // the curve at a tenth of the time
        {80ms, 20, 0.3},
        {110ms, 30, 0},
    };
    // The times in the table are steps, not totals: the checks fall at 20, 100 and 210 ms, the
    // last one after the end.
    for (const auto& row : table) {
        clock.advance(row.at);
        EXPECT_NEAR(layer.path().boundingRect().width(), row.width, row.tolerance) << row.at.count();
    }
    EXPECT_FALSE(layer.isAnimatingPath());
    EXPECT_EQ(layer.path(), square(30));
}

TEST(AnimatablePathShapeLayer, spinsAfterItsDelayOneTurnPerDurationAndKeepsOneRotation)
{
    Platform::Testing::TestClock clock;
    QWidget host;
    auto layer = std::make_shared<AnimatablePathShapeLayer>();
    layer->setPath(square(20));
    Platform::layer(&host).addSublayer(layer);
    layer->startRotation(1.0, 0);
    // The second call must replace the first. At 325 ms the first would stand at 0.325 of a turn,
    // the second at (325 - 200) / 500 = 0.25.
    layer->startRotation(0.5, 0.2);
    EXPECT_TRUE(layer->hasAnimation(layer->rotationAnimationKey));
    clock.advance(190ms);
    EXPECT_EQ(layer->rotation(), 0) << "still in its delay";
    clock.advance(10ms);
    clock.advance(125ms);
    EXPECT_NEAR(layer->rotation(), std::numbers::pi / 2, 0.05) << "a quarter turn of the second rotation";
    // Three whole turns of half a second bring the layer back to the same angle.
    clock.advance(500ms * 3);
    EXPECT_NEAR(layer->rotation(), std::numbers::pi / 2, 0.05) << "it repeats for good";
    layer->removeAnimation(layer->rotationAnimationKey);
    EXPECT_FALSE(layer->hasAnimation(layer->rotationAnimationKey));
}

} // namespace
} // namespace KaviroUI
