/*
 * Checks layer transforms in drawn pixels, in hit testing and over time. Scene supplies a red card
 * on a white root, and isRed samples the images that UITest::drawn renders from it. One test
 * compares the same points before, during and after a quarter turn, so drawing and hit testing
 * must agree. Another asks which widgets take a transform into their own drawing, and the last
 * steps an animation with a TestClock instead of waiting.
 */
#include "UITestSupport.h"

#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UISlider.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Thresholds instead of equality let a pixel slightly blended by the turn still count as red;
// white fails on its green and blue of 255.
bool isRed(const QImage& image, int x, int y) {
    const QColor at = image.pixelColor(x, y);
    return at.red() > 200 && at.green() < 60 && at.blue() < 60;
}

// The card is a Qt child of root, which deletes it, so the raw pointer is good for as long as the
// Scene. It covers x 30 to 69 and y 40 to 59.
struct Scene {
    QWidget root;
    QWidget* card = new QWidget(&root);
    Scene() {
        root.resize(100, 100);
        setBackgroundColor(&root, QColor(Qt::white));
        card->setGeometry(30, 40, 40, 20);
        setBackgroundColor(card, QColor(Qt::red));
        root.show(); // effects draw only in a widget that is shown
    }
};

} // namespace

TEST(Transforms, TheParentDrawsAViewTurnedAboutItsAnchorPoint) {
    struct Case {
        QPointF anchor;
        QPoint inside;  // red once turned
        QPoint outside; // red before, not after
        QRect frame;    // the turned frame in the parent
    };
    // Anchor (0.5, 0.5) turns the card about (50, 50): 40 by 20 becomes 20 by 40, starting at (50
    // - 10, 50 - 20) = (40, 30). Anchor (0, 0) turns it about its corner (30, 40); x maps to y and
    // y to -x, so it covers x 10 to 30 and y 40 to 80.
    for (const Case& c : {Case{{0.5, 0.5}, {50, 33}, {35, 50}, {40, 30, 20, 40}},
                          Case{{0, 0}, {20, 70}, {60, 50}, {10, 40, 20, 40}}}) {
        Scene scene;
        layer(scene.card).setAnchorPoint(c.anchor);
        const QImage before = UITest::drawn(&scene.root, QStringLiteral("transform-before"));
        ASSERT_FALSE(isRed(before, c.inside.x(), c.inside.y()));
        ASSERT_TRUE(isRed(before, c.outside.x(), c.outside.y()));
        layer(scene.card).setTransform(QTransform().rotate(90));
        EXPECT_EQ(layer(scene.card).transformedFrame().toRect(), c.frame);
        const QImage after = UITest::drawn(&scene.root, QStringLiteral("transform-turned-%1").arg(c.anchor.x()));
        EXPECT_TRUE(isRed(after, c.inside.x(), c.inside.y()));
        EXPECT_FALSE(isRed(after, c.outside.x(), c.outside.y()));
        EXPECT_EQ(scene.card->geometry(), QRect(30, 40, 40, 20)) << "layout keeps the untransformed frame";
        EXPECT_EQ(hitTest(&scene.root, c.inside), scene.card) << "hit where it is drawn";
        EXPECT_EQ(hitTest(&scene.root, c.outside), &scene.root);
        layer(scene.card).setTransform(QTransform());
        EXPECT_TRUE(isRed(UITest::drawn(&scene.root, QStringLiteral("transform-back")), c.outside.x(), c.outside.y()));
    }
}

TEST(Transforms, ViewsThatDrawTheirOwnTransformAreNotDrawnThroughIt) {
    QWidget root;
    auto* plain = new QWidget(&root);
    auto* scroll = new UIScrollView(&root);
    auto* slider = new UISlider(&root);
    layer(plain).setTransform(QTransform::fromScale(-1, 1));
    layer(scroll).setTransform(QTransform::fromScale(-1, 1));
    layer(slider).setTransform(QTransform().rotate(90));
    EXPECT_TRUE(layer(plain).drawsTransform());
    EXPECT_FALSE(layer(scroll).drawsTransform()) << "a mirrored scroll view runs its content from the right";
    EXPECT_FALSE(layer(slider).drawsTransform()) << "a quarter-turned slider draws its track turned";
    // The answer depends on the transform as well as on the class: at 30 degrees the same slider
    // is drawn through its layer.
    layer(slider).setTransform(QTransform().rotate(30));
    EXPECT_TRUE(layer(slider).drawsTransform());

    // A mirrored cell of a mirrored scroll view reads unmirrored, whichever is mirrored first.
    auto* cell = new QWidget(scroll->contentView());
    // Two mirrorings cancel, -1 times -1 being 1, so the cell needs no graphics effect while its
    // scroll view is mirrored too.
    layer(cell).setTransform(QTransform::fromScale(-1, 1));
    EXPECT_FALSE(layer(cell).drawsTransform());
    EXPECT_EQ(cell->graphicsEffect(), nullptr);
    // Just the scroll view changes here, yet the answer and the effect of a cell already inside it
    // must follow.
    layer(scroll).setTransform(QTransform());
    EXPECT_TRUE(layer(cell).drawsTransform());
    EXPECT_NE(cell->graphicsEffect(), nullptr);
    layer(scroll).setTransform(QTransform::fromScale(-1, 1));
    EXPECT_FALSE(layer(cell).drawsTransform());
}

TEST(Transforms, ATransformChangeAnimatesItsTurnAndScaleOnTheTestClock) {
    Testing::TestClock clock;
    Scene scene;
    std::vector<bool> completions;
    animate(1.0, 0, UIViewAnimationOptions::curveLinear, [&] {
        layer(scene.card).setTransform(QTransform().rotate(90).scale(2, 2));
    }, [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(layer(scene.card).transform().isIdentity()) << "starts where it was";
    clock.advance(500ms);
    // Half of one linear second gives 90 / 2 = 45 degrees and a scale of 1 + 0.5 = 1.5. Blending
    // the matrix entries instead would give m11 0.5 and m12 1, which is about 63 degrees and 1.12.
    const QTransform half = layer(scene.card).transform();
    EXPECT_NEAR(std::atan2(half.m12(), half.m11()) * 180 / M_PI, 45, 1);
    EXPECT_NEAR(std::hypot(half.m11(), half.m12()), 1.5, 0.02);
    UITest::drawn(&scene.root, QStringLiteral("transform-half-way"));
    // 500 + 600 = 1100 ms passes the end of the animation; the main queue then runs so that a
    // queued completion is delivered before the check.
    clock.advance(600ms);
    UITest::runMainQueue();
    EXPECT_EQ(layer(scene.card).transform(), QTransform().rotate(90).scale(2, 2));
    EXPECT_EQ(completions, (std::vector<bool>{true}));
}
