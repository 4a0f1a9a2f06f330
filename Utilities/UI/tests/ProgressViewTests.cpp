/*
 * Checks a progress view through the frame of its bar: the width is the progress times the view's
 * width, the height is the view's own, and the side it grows from depends on the reading
 * direction. One test also reads drawn pixels.
 */
#include <Utilities/ProgressView.h>

#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Utilities::ProgressView;

namespace {
// Lays out first, so the frame reflects the latest progress, direction and size.
QRectF barFrame(ProgressView& view) {
    Platform::layoutIfNeeded(&view);
    return Platform::frame(view.progressBarView());
}
} // namespace

TEST(ProgressView, TakesOnlyValuesWithinZeroAndOne) {
    struct Case { float value; float expected; double width; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{0.5f, 0.5f, 100}, Case{1.5f, 0.5f, 100}, Case{-0.1f, 0.5f, 100}, Case{nan, 0.5f, 100},
                          Case{0.0f, 0.0f, 0}, Case{1.0f, 1.0f, 200}}) {
        ProgressView view;
        Platform::setFrame(&view, QRectF(0, 0, 200, 4));
        // Starts from a half so that a refused value can be told from a clamped one: 1.5 must
        // leave the bar at 100 of 200 points, not 200.
        view.updateProgress(0.5f);
        view.updateProgress(c.value);
        EXPECT_EQ(view.progress(), c.expected) << c.value;
        EXPECT_DOUBLE_EQ(barFrame(view).width(), c.width) << c.value;
        EXPECT_DOUBLE_EQ(barFrame(view).height(), 4) << c.value;
    }
}

TEST(ProgressView, GrowsFromTheTrailingEdgeWhenRightToLeftAndFollowsResizes) {
    ProgressView view;
    Platform::setFrame(&view, QRectF(0, 0, 200, 4));
    view.updateProgress(0.25f);
    EXPECT_EQ(barFrame(view), QRectF(0, 0, 50, 4));
    view.setRTL(true);
    // 200 - 50 = 150; after the resize below, 400 - 100 = 300.
    EXPECT_EQ(barFrame(view), QRectF(150, 0, 50, 4));
    Platform::setFrame(&view, QRectF(0, 0, 400, 4));
    EXPECT_EQ(barFrame(view), QRectF(300, 0, 100, 4));
    view.setRTL(false);
    EXPECT_EQ(barFrame(view), QRectF(0, 0, 100, 4));
}

TEST(ProgressView, DrawsTheBarInItsColour) {
    ProgressView view;
    Platform::setFrame(&view, QRectF(0, 0, 100, 10));
    Platform::setBackgroundColor(&view, QColor(Qt::gray));
    view.setProgressColor(QColor(Qt::blue));
    view.updateProgress(0.3f);
    Platform::layoutIfNeeded(&view);
    const QImage image = view.grab().toImage();
    // The bar covers 30 of 100 points, so x = 10 lies in it and x = 60 beyond it.
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(60, 5), QColor(Qt::gray));
}
