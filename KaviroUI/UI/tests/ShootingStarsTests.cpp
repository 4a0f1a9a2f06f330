/*
 * Checks the particle layer in two ways: its cell settings are compared with a table, and its
 * moving stars are inspected after a test clock has been advanced. The time-based tests set up the
 * clock first, then a black widget, then the layer with its emitter position, and attach the layer
 * before any time passes. After that they read the live particles and a grabbed picture side by
 * side, using the particle positions as pixel coordinates.
 */
#include <KaviroUI/ShootingStarsLayer.h>

#include <Platform/Concurrency/TestClock.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include <algorithm>
#include <numbers>
#include <vector>

namespace KaviroUI {
namespace {

using namespace std::chrono_literals;
using Mode = ShootingStarsLayer::Mode;
constexpr double pi = std::numbers::pi;

TEST(ShootingStarsLayer, itsCellsFollowTheMode)
{
    // One row for each cell in each mode. The mode changes the speed, pull and direction of star1,
    // but only the direction of star2. Y grows downwards, so a longitude of -pi / 2 points up.
    const struct {
        Mode mode; std::size_t cell; double birthRate, lifetime, velocity, yAcceleration, longitude, range, spin;
    } table[] = {
        {Mode::shootingUpwards, 0, 1.5, 2.5, 40, 30, -pi / 2, pi / 2, 1},
        {Mode::allDirections, 0, 1.5, 2.5, 20, 0, 0, 2 * pi, 1},
        {Mode::shootingUpwards, 1, 1, 3.5, 15, 0, -pi / 2, pi / 2, 0},
        {Mode::allDirections, 1, 1, 3.5, 15, 0, 0, 2 * pi, 0},
    };
    for (const auto& row : table) {
        const ShootingStarsLayer layer(row.mode);
        EXPECT_EQ(layer.mode(), row.mode);
        EXPECT_EQ(layer.emitterShape, Platform::CAEmitterLayer::Shape::circle);
        EXPECT_EQ(layer.emitterSize, QSizeF(20, 40));
        EXPECT_EQ(layer.renderMode, Platform::CAEmitterLayer::RenderMode::additive);
        // Must stop the test here, because the next line indexes the cells with 0 or 1.
        ASSERT_EQ(layer.emitterCells.size(), 2u);
        const Platform::CAEmitterCell& cell = layer.emitterCells[row.cell];
        const std::string where = "mode " + std::to_string(int(row.mode)) + " cell " + std::to_string(row.cell);
        EXPECT_EQ(cell.name, row.cell == 0 ? "star1" : "star2") << where;
        EXPECT_FALSE(cell.contents.isNull()) << where;
        EXPECT_EQ(cell.birthRate, row.birthRate) << where;
        EXPECT_EQ(cell.lifetime, row.lifetime) << where;
        EXPECT_EQ(cell.lifetimeRange, 0.5) << where;
        EXPECT_EQ(cell.velocity, row.velocity) << where;
        EXPECT_EQ(cell.velocityRange, 5) << where;
        EXPECT_EQ(cell.yAcceleration, row.yAcceleration) << where;
        EXPECT_EQ(cell.emissionLongitude, row.longitude) << where;
        EXPECT_EQ(cell.emissionRange, row.range) << where;
        EXPECT_EQ(cell.spin, row.spin) << where;
        EXPECT_EQ(cell.spinRange, row.spin / 2) << where;
        EXPECT_EQ(cell.scale, 0.15) << where;
        EXPECT_EQ(cell.scaleRange, 0.075) << where;
        EXPECT_EQ(cell.color, ShootingStarsLayer::orange()) << where;
        // Only the sum of the three ranges is checked, not how it is shared among the colours.
        EXPECT_EQ(cell.redRange + cell.greenRange + cell.blueRange, 3) << where;
        EXPECT_EQ(cell.alphaSpeed, -0.5) << where;
    }
}

TEST(ShootingStarsLayer, aFountainOfStarsAtSetTimes)
{
    // Declared before the layer, so it is destroyed after it.
    Platform::Testing::TestClock clock;
    QWidget view;
    view.resize(160, 200);
    view.setStyleSheet("background: black");
    ShootingStarsLayer layer(Mode::shootingUpwards, 42);
    layer.emitterPosition = QPointF(80, 160);
    layer.addToView(&view);

    // In 1.9 s, 1.5 births a second give 2.85 and 1 birth a second gives 1.9, so two and one whole
    // stars are born. The time is also below 2.5 - 0.5 = 2 s, the shortest life of star1, so none
    // has died yet.
    clock.advance(1900ms);
    std::size_t counts[2] = {0, 0};
    for (const auto& star : layer.particles()) {
        ++counts[star.cell];
        EXPECT_LT(star.position.y(), 160 + 20) << "risen from the emitter";
        EXPECT_NEAR(star.color.alphaF(), 1 - 0.5 * star.age, 0.02) << "fading at half per second";
    }
    EXPECT_EQ(counts[0], 2u) << "1.5 star1 a second";
    EXPECT_EQ(counts[1], 1u) << "1 star2 a second";
    const auto star1 = std::find_if(layer.particles().begin(), layer.particles().end(),
                                    [](const auto& star) { return star.cell == 0; });
    // The iterator is dereferenced below, so a missing star1 has to end the test.
    ASSERT_NE(star1, layer.particles().end());
    // Up at 35 to 45 points a second, pulled back by 30 points a second squared.
    const double launch = std::hypot(star1->velocity.x(), star1->velocity.y() - 30 * star1->age);
    // The launch speed is found by taking the gained 30 × age off the vertical velocity: at age 1
    // s, a vertical velocity of -10 means a launch at -40.
    EXPECT_GE(launch, 35 - 1e-6);
    EXPECT_LE(launch, 45 + 1e-6);
    // A quarter circle is 45° to either side of straight up, so even the slowest star, fully
    // tilted, starts at about -24.7 vertically.
    EXPECT_LE(star1->velocity.y() - 30 * star1->age, -35 * std::cos(pi / 4) + 1e-6) << "within a quarter circle upwards";

    clock.advance(10s);
    // Birth rate times longest life for each cell, 1.5 × 3 + 1 × 4, plus 2 to spare: 10.5, cut to
    // 10.
    EXPECT_LE(layer.particles().size(), std::size_t(1.5 * 3 + 1 * 4 + 2)) << "stars die as others are born";
    const QImage picture = view.grab().toImage();
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(folder)).filePath("shooting-stars.png"));
    int lit = 0;
    for (const auto& star : layer.particles())
        lit += qGray(picture.pixel(star.position.toPoint())) > 20 ? 1 : 0;
    EXPECT_GT(lit, 0) << "the stars are drawn where they are";
}

TEST(ShootingStarsLayer, theStarsAreBigEnoughToSee)
{
    Platform::Testing::TestClock clock;
    QWidget view;
    view.resize(240, 240);
    view.setStyleSheet("background: black");
    ShootingStarsLayer layer(Mode::allDirections, 7);
    layer.emitterPosition = QPointF(120, 120);
    layer.addToView(&view);
    clock.advance(1900ms);
    const QImage picture = view.grab().toImage();
    if (const QByteArray folder = qgetenv("KAVIRO_TEST_PNG_DIR"); !folder.isEmpty())
        picture.save(QDir(QString::fromLocal8Bit(folder)).filePath("shooting-stars-all-directions.png"));
    // Three stars are due after 1.9 s, and the middle element taken below needs a list that is not
    // empty.
    ASSERT_GE(layer.particles().size(), 3u);
    // The lit pixels around each star: a star is 0.15 ± 0.075 of its picture, which is drawn
    // large enough for that to be several points across.
    std::vector<int> sizes;
    for (const auto& star : layer.particles()) {
        const QPoint at = star.position.toPoint();
        int lit = 0;
        // Counts in a square of 21 by 21 pixels centred on the star. The bounds test comes first
        // so that no pixel outside the picture is read for a star near the edge.
        for (int y = at.y() - 10; y <= at.y() + 10; ++y)
            for (int x = at.x() - 10; x <= at.x() + 10; ++x)
                lit += picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) > 20 ? 1 : 0;
        sizes.push_back(lit);
    }
    std::sort(sizes.begin(), sizes.end());
    // Judging the middle size, index 1 of three, lets a single small or faded star pass.
    EXPECT_GE(sizes[sizes.size() / 2], 12) << "the middle star covers a dozen pixels or more";
}

} // namespace
} // namespace KaviroUI
