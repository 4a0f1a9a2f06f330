/*
 * Pins down the arithmetic of a slider that stops at ticks: where track and ticks lie, how a touch
 * position becomes a tick and a value, and when valueChanged is sent. Touches go straight to
 * `trackTouch` and `endTouch`, without mouse events, so positions are exact. Most tests use a
 * width of 241, which leaves a round 200 of track; the others take the fonts menu's setup or
 * degenerate sizes and steps.
 */
#include "ScreensTestSupport.h"

#include <zEREZed/Screens/HADiscreteSlider.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

using namespace zEREZed;
using Style = HADiscreteSlider::ComponentStyle;

namespace {

// Records the value at each event, so a test can check the number of events and their order
// together. The cast holds because it is only ever attached to a HADiscreteSlider.
struct Counter final : Platform::UIControlTarget {
    void invoke(Platform::UIControl& sender) override {
        values.push_back(static_cast<HADiscreteSlider&>(sender).value());
    }
    std::vector<double> values;
};

// The text-size slider of the fonts menu.
void configureLikeTheFontsMenu(HADiscreteSlider& slider) {
    slider.setTickStyle(Style::rounded);
    slider.setTickCount(5);
    slider.setTickSize(QSizeF(8, 8));
    slider.setThumbStyle(Style::rounded);
    slider.setThumbSize(QSizeF(28, 28));
    slider.thumbShadowOffset = QSizeF(0, 2);
    slider.setThumbShadowRadius(3);
    // Five ticks starting at 0 give the values 0 to 4, which makes 2 the middle tick.
    slider.setMinimumValue(0);
}

} // namespace

TEST(HADiscreteSlider, TicksSpanTheTrackWithAtLeastOneSegment) {
    EXPECT_EQ(HADiscreteSlider::componentStyle(4), Style::image);
    EXPECT_EQ(HADiscreteSlider::componentStyle(5), std::nullopt);
    // Counts below two still produce two ticks, one at each end of the track.
    for (int count : {0, 1, 2}) {
        HADiscreteSlider slider(QRectF(0, 0, 241, 47));
        slider.setTickCount(count);
        ASSERT_EQ(slider.ticksAbscisses().size(), 2u) << count;
        EXPECT_EQ(slider.ticksAbscisses()[0], QPointF(20.5, 23.5));
        EXPECT_EQ(slider.ticksAbscisses()[1], QPointF(220.5, 23.5));
    }
    HADiscreteSlider slider(QRectF(0, 0, 241, 47));
    // Half a thumb, 20.5, is kept free on each side: 241 - 41 = 200. The track is 2 high and
    // centred on 23.5, half of 47.
    EXPECT_EQ(slider.trackRectangle(), QRectF(20.5, 22.5, 200, 2));
    EXPECT_EQ(slider.ticksAbscisses().size(), 11u);
    EXPECT_DOUBLE_EQ(slider.thumbAbscisse(), 120.5) << "value 0 of -5…5 sits in the middle";
}

TEST(HADiscreteSlider, TouchesMoveTheValueTickByTickAndSendOneEventPerChange) {
    HADiscreteSlider slider(QRectF(0, 0, 241, 47));
    auto counter = std::make_shared<Counter>();
    slider.addTarget(counter, Platform::UIControlEvents::valueChanged);

    struct Case {
        double x;
        int index;
    };
    // The track runs from 20.5 to 220.5 in ten gaps of 20.
    const Case indices[] = {{120.5, 5}, {0, 0}, {400, 10}, {30.5, 1}, {29.5, 0}, {20.5 + 190, 10}};
    // A position is turned into gaps from the track's start, rounded, and limited to the ends.
    // 30.5 is half a gap in and gives tick 1, 29.5 falls just short and gives 0, while 0 and 400
    // lie outside and give the first and last tick.
    for (const Case& c : indices) {
        EXPECT_EQ(slider.tickIndexForAbscisse(c.x), c.index) << c.x;
    }

    slider.trackTouch(120.5, 0.1); // the value is already 0: no event
    // 125 is about 5.2 gaps along, still tick 5 and value 0. 135 is about 5.7 gaps along, so it
    // moves to tick 6 and sends the value 1.
    slider.trackTouch(125, 0);
    slider.trackTouch(135, 0);     // tick 6
    slider.trackTouch(139, 0);
    slider.trackTouch(165, 0);     // tick 7 (half-way goes up)
    EXPECT_DOUBLE_EQ(slider.thumbAbscisse(), 165) << "the thumb follows the finger";
    slider.endTouch(165);          // same tick: no event; the thumb snaps
    // Tick 7 sits at 20.5 + 7 * 20 = 160.5.
    EXPECT_DOUBLE_EQ(slider.thumbAbscisse(), 160.5);
    slider.endTouch(-50);
    EXPECT_EQ(counter->values, (std::vector<double>{1, 2, -5}));

    // Setting a value in code does not round to the nearest step as a touch does: 2.7 becomes 2.
    slider.setValue(2.7);
    EXPECT_EQ(slider.value(), 2);
    EXPECT_EQ(counter->values.size(), 3u) << "a value set in code sends nothing";
}

TEST(HADiscreteSlider, TheFontsMenuSliderGeometry) {
    HADiscreteSlider slider(QRectF(0, 0, 300, 55));
    configureLikeTheFontsMenu(slider);
    slider.setValue(2);
    // The shadow radius of 3 counts on both sides, giving 28 + 6 = 34 across; the vertical offset
    // of 2 is also doubled, giving 28 + 6 + 4 = 38. Half of 34 is the track's inset of 17.
    EXPECT_EQ(slider.thumbSizeIncludingShadow(), QSizeF(34, 38));
    EXPECT_EQ(slider.trackRectangle(), QRectF(17, 26.5, 266, 2));
    const QRectF thumb = Platform::frame(slider.thumbLayer());
    EXPECT_EQ(thumb.size(), QSizeF(28, 28));
    EXPECT_DOUBLE_EQ(thumb.center().x(), 150);
    EXPECT_EQ(Platform::layer(slider.thumbLayer()).cornerRadius(), 14);
    EXPECT_EQ(Platform::layer(slider.thumbLayer()).shadowColor(), QColor(Qt::black));
    EXPECT_FLOAT_EQ(Platform::layer(slider.thumbLayer()).shadowOpacity(), 0.15f);
    const QRectF filled = Platform::frame(slider.colorTrackLayer());
    EXPECT_EQ(filled.x(), 17);
    EXPECT_EQ(filled.width(), 133) << "from the track's start to the thumb's centre";

    // Look at it: ticks and track in the tint colour, the thumb on the middle tick.
    QWidget host;
    host.resize(300, 55);
    Platform::setBackgroundColor(&host, QColor(Qt::white));
    // `host` is declared after `slider` and so is destroyed first, and a QWidget deletes its
    // children; the slider therefore has to be detached again before the test ends.
    slider.setParent(&host);
    Platform::setTintColor(&slider, QColor(200, 200, 200));
    slider.show();
    const QImage image = host.grab().toImage();
    ScreensTest::keep(image, QStringLiteral("DiscreteSlider"));
    EXPECT_EQ(image.pixelColor(283, 27), QColor(200, 200, 200)) << "the last tick";
    // x = 100 lies between the track's start and the thumb at 150, and clear of the second tick,
    // which is centred on 83.5.
    EXPECT_EQ(image.pixelColor(100, 27).rgb(), QColor::fromHsvF(211.f / 360.f, 1, 1).rgb()) << "the filled track";
    slider.setParent(nullptr); // the slider lives on the stack, not in the host
    EXPECT_EQ(image.pixelColor(150, 27), QColor(Qt::lightGray)) << "the thumb";
}

TEST(HADiscreteSlider, ATrackOfNoWidthOrAZeroIncrementIsHarmless) {
    HADiscreteSlider narrow(QRectF(0, 0, 41, 47)); // as wide as the thumb: a track of no width
    EXPECT_EQ(narrow.trackRectangle().width(), 0);
    // The gap between ticks is zero here, so the position cannot be divided by it; the result has
    // to be the first tick.
    EXPECT_EQ(narrow.tickIndexForAbscisse(20), 0);
    narrow.trackTouch(20, 0);
    narrow.endTouch(20);
    EXPECT_EQ(narrow.value(), -5);

    HADiscreteSlider slider(QRectF(0, 0, 241, 47));
    slider.incrementValue = 0;
    // Without a step there is nothing to snap to, so the value is taken as given, whereas NaN is
    // ignored and the previous value stays.
    slider.setValue(3);
    EXPECT_EQ(slider.value(), 3);
    slider.setValue(std::nan(""));
    EXPECT_EQ(slider.value(), 3);
    slider.layoutThumb();
    // 220.5 is the last tick, yet its value is -5 + 10 * 0 = -5.
    slider.endTouch(220.5);
    EXPECT_EQ(slider.value(), -5) << "every tick is the minimum with no step";
}
