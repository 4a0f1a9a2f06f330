/*
 * Checks an arrow indicator that turns a single image to point in four directions, mostly by
 * drawing it and reading the pixels. arrow() makes the image and heavySide() tells from the
 * near-white pixels which way the drawn arrow points. The remaining tests cover the hover
 * material, the tap closure and the scale, which shrinks the content about the centre but leaves
 * the view's frame alone. When UTILITIES_UI_PNG_DIR is set, the drawn views are saved side by side
 * as a strip.
 */
#include "UtilitiesUITestSupport.h"

#include <Utilities/ScrollControlIndicator.h>

#include <Platform/UI/UIView.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <numbers>

using namespace Utilities;
using Orientation = ScrollControlIndicator::Orientation;
using Style = Platform::UIBlurEffectStyle;

namespace {

/// A right-pointing arrow: a triangle whose tip is at the right edge.
Platform::Image arrow() {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painted black although the tests search for near-white pixels: only the shape counts, and
    // the indicator is expected to draw it in a light colour.
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF{QPointF(0, 0), QPointF(20, 10), QPointF(0, 20)});
    return Platform::Image(image);
}

/// Which side of the drawn view holds more of the arrow's body ("left", "right", "up", "down").
QString heavySide(const QImage& image) {
    // Averages the positions of the near-white pixels and compares the mean with the centre. The
    // result names where the tip points, not the heavier side. For the unturned 20-point triangle
    // the mean x is about 6.7, left of the centre at 10, so dx is negative and the answer is
    // "right".
    double x = 0, y = 0, n = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            if (const QColor c = image.pixelColor(column, row); c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                x += column;
                y += row;
                ++n;
            }
    const double dx = x / n - image.width() / 2.0, dy = y / n - image.height() / 2.0;
    // The body of a triangle lies toward its base: opposite its tip.
    if (std::abs(dx) > std::abs(dy))
        return dx < 0 ? "right" : "left";
    // Rows count downward, so a negative dy means that the body lies above the centre and the tip
    // points down.
    return dy < 0 ? "down" : "up";
}

} // namespace

TEST(ScrollControlIndicator, OneImagePointsFourWaysByTurning) {
    struct Case { Orientation orientation; double rotation; const char* points; };
    QImage strip(4 * 40, 40, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::darkGray);
    int slot = 0;
    // With y growing downward a positive angle turns clockwise, so a quarter turn takes the
    // right-pointing image to down and a negative quarter turn takes it to up.
    for (const Case& c : {Case{Orientation::pointingRight, 0, "right"}, Case{Orientation::pointingLeft, std::numbers::pi, "left"},
                          Case{Orientation::pointingUp, -std::numbers::pi / 2, "up"},
                          Case{Orientation::pointingDown, std::numbers::pi / 2, "down"}}) {
        ScrollControlIndicator indicator(arrow(), c.orientation, ControlBackground::clear(), {5, 5, 5, 5}, {});
        EXPECT_DOUBLE_EQ(indicator.rotation(), c.rotation);
        Platform::setFrame(&indicator, QRectF(0, 0, 40, 40));
        // Dark grey stays well below the limit of 200 in heavySide(), so the background is not
        // counted as arrow.
        Platform::setBackgroundColor(&indicator, QColor(Qt::darkGray));
        Platform::layoutIfNeeded(&indicator);
        // 40 points less 5 on each side leaves 30. The box is square, so a quarter turn does not
        // change its frame.
        EXPECT_EQ(Platform::frame(indicator.imageView()), QRectF(5, 5, 30, 30)) << "inset by its insets";
        const QImage image = indicator.grab().toImage();
        EXPECT_EQ(heavySide(image), c.points);
        // The temporary painter ends with this statement, which leaves the strip free for the next
        // round.
        QPainter(&strip).drawImage(40 * slot++, 0, image);
    }
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
        strip.save(QDir(QString::fromLocal8Bit(folder)).filePath("indicator-orientations.png"));
}

TEST(ScrollControlIndicator, HoverSwitchesTheMaterialOnlyWhenThereIsOne) {
    ScrollControlIndicator material(arrow(), Orientation::pointingRight, ControlBackground::material(8), {}, {});
    ASSERT_NE(material.blurEffectView(), nullptr);
    EXPECT_EQ(material.blurEffectView()->effect()->style, Style::systemThickMaterialDark);
    // Hovering swaps the thick material for the thin one on the existing blur view.
    material.didHover(QPointF(4, 5), false);
    EXPECT_TRUE(material.isInHoverState());
    EXPECT_EQ(material.blurEffectView()->effect()->style, Style::systemThinMaterialDark);
    // The point (0, 0) counts as having left, even though the hover is not reported as ended.
    material.didHover(QPointF(0, 0), false);
    EXPECT_FALSE(material.isInHoverState());
    EXPECT_EQ(material.backgroundBlurEffectStyle(), Style::systemThickMaterialDark);
    material.didHover(QPointF(4, 5), true);
    EXPECT_FALSE(material.isInHoverState()) << "a hover that ended has left";

    // With no material there is no blur view to switch, so a hover must leave the state untouched.
    ScrollControlIndicator clear(arrow(), Orientation::pointingRight, ControlBackground::clear(), {}, {});
    EXPECT_EQ(clear.blurEffectView(), nullptr);
    clear.didHover(QPointF(4, 5), false);
    EXPECT_FALSE(clear.isInHoverState());
    EXPECT_EQ(clear.backgroundBlurEffectStyle(), Style::systemThickMaterialDark);
}

TEST(ScrollControlIndicator, ATapRunsItsClosure) {
    int taps = 0;
    ScrollControlIndicator indicator(arrow(), Orientation::pointingUp, ControlBackground::material(0), {}, [&taps] { ++taps; });
    // The frame must be set before the click, so that (15, 15) falls in the middle of the view.
    Platform::setFrame(&indicator, QRectF(0, 0, 30, 30));
    UtilitiesUITest::click(&indicator, QPointF(15, 15));
    EXPECT_EQ(taps, 1);
}

TEST(ScrollControlIndicator, AScaleIsDrawnAboutTheCentre) {
    // The drawn arrow's box (white pixels) for each scale: the image's 30 points shrink about
    // the centre of the 40-point view; a material background shrinks with it.
    struct Case { double scale; QRect arrowBox; };
    // Needs no fill, because three pictures of 40 points cover the whole strip.
    QImage strip(3 * 40, 40, QImage::Format_ARGB32_Premultiplied);
    int slot = 0;
    for (const Case& c : {Case{1, QRect(5, 5, 30, 30)}, Case{0.75, QRect(9, 9, 22, 22)}, Case{0.5, QRect(12, 12, 15, 15)}}) {
        ScrollControlIndicator indicator(arrow(), Orientation::pointingRight, ControlBackground::material(0), {5, 5, 5, 5}, {});
        Platform::setFrame(&indicator, QRectF(0, 0, 40, 40));
        Platform::setBackgroundColor(&indicator, QColor(Qt::darkGray));
        // Set before the layout, which places the image and the background at their scaled size.
        indicator.setScale(c.scale);
        Platform::layoutIfNeeded(&indicator);
        EXPECT_EQ(Platform::frame(&indicator), QRectF(0, 0, 40, 40)) << "its frame stays";
        // Views sit on whole points.
        const auto near = [](QRectF a, QRectF b) {
            // Allows for the rounding: at 0.75 the image's edge is 8.75 and its side 22.5, so a
            // view at 9 with a side of 22 still passes.
            return std::abs(a.left() - b.left()) <= 0.5 && std::abs(a.top() - b.top()) <= 0.5 &&
                   std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
        };
        // At 0.5 the side is 15 and the edge 20 - 7.5 = 12.5, which keeps the middle at 20.
        const double side = 30 * c.scale, edge = 20 - side / 2;
        EXPECT_TRUE(near(Platform::frame(indicator.imageView()), QRectF(edge, edge, side, side))) << c.scale;
        // The background fills the view at full scale, so it shrinks from 40 points and not from
        // 30: at 0.75 it is 30 wide and starts at 5.
        EXPECT_TRUE(near(Platform::frame(indicator.blurEffectView()),
                         QRectF(20 - 20 * c.scale, 20 - 20 * c.scale, 40 * c.scale, 40 * c.scale))) << c.scale;
        const QImage image = indicator.grab().toImage();
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor p = image.pixelColor(x, y); p.red() > 200 && p.green() > 200 && p.blue() > 200)
                    drawn |= QRect(x, y, 1, 1);
        // Looser than the frame check, since smoothed edge pixels may fall under the limit and
        // make the drawn box smaller.
        EXPECT_LE(std::abs(drawn.left() - c.arrowBox.left()), 1) << c.scale;
        EXPECT_LE(std::abs(drawn.width() - c.arrowBox.width()), 2) << c.scale;
        EXPECT_LE(std::abs(drawn.height() - c.arrowBox.height()), 2) << c.scale;
        QPainter(&strip).drawImage(40 * slot++, 0, image);
    }
    if (const QByteArray folder = qgetenv("UTILITIES_UI_PNG_DIR"); !folder.isEmpty())
        strip.save(QDir(QString::fromLocal8Bit(folder)).filePath("indicator-scales.png"));
}
