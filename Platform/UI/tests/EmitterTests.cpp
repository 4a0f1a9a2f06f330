/*
 * Checks that particles are born, move and die in step with time, first on a TestClock with the
 * emitter attached to a view, then by calling advance directly with no view. Both tests start from
 * the same cell, whose simple rates make counts and positions easy to predict.
 */
#include <Platform/Concurrency/TestClock.h>
#include <Platform/UI/CAEmitterLayer.h>

#include <gtest/gtest.h>

#include <QWidget>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// Two births a second with a one-second life keep two particles alive once the flow is steady.
CAEmitterCell dot() {
    CAEmitterCell cell;
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    cell.contents = Image(image, 1);
    cell.birthRate = 2;
    cell.lifetime = 1;
    cell.velocity = 10;
    return cell;
}

} // namespace

TEST(Emitter, ParticlesAreBornMoveAndDieOnTheTestClock) {
    Testing::TestClock clock;
    QWidget view;
    view.resize(100, 100);
    CAEmitterLayer emitter;
    emitter.emitterPosition = QPointF(20, 50);
    emitter.emitterCells = {dot()};
    emitter.addToView(&view);
    clock.advance(400ms);
    EXPECT_TRUE(emitter.particles().empty()) << "the first birth comes after half a second";
    clock.advance(600ms);
    // After one second the births at 0.5 s and 1 s are both present, and the older one has moved
    // from x = 20 to 25.
    ASSERT_EQ(emitter.particles().size(), 2u);
    EXPECT_NEAR(emitter.particles()[0].position.x(), 25, 0.2) << "10 points per second for half a second";
    EXPECT_EQ(emitter.particles()[0].position.y(), 50);
    clock.advance(3s);
    EXPECT_EQ(emitter.particles().size(), 2u) << "as many die as are born";
    const QImage drawn = view.grab().toImage();
    const QPointF at = emitter.particles()[0].position;
    EXPECT_GT(drawn.pixelColor(at.toPoint()).lightness(), 200);
    emitter.removeFromView();
    // One lifetime after removal, no earlier particle can be left.
    clock.advance(1s);
    EXPECT_TRUE(emitter.particles().empty());
}

TEST(Emitter, TheSeedFixesTheSpread) {
    auto run = [](quint32 seed) {
        CAEmitterLayer emitter(seed);
        CAEmitterCell cell = dot();
        cell.velocityRange = 5;
        // With the speed range, this leaves direction and speed to the random draws, so a
        // different seed can show in the positions.
        cell.emissionRange = 2 * M_PI;
        emitter.emitterCells = {cell};
        emitter.advance(0.25);
        emitter.advance(0.75); // cut differently, the same steps
        std::vector<QPointF> positions;
        for (const auto& particle : emitter.particles()) positions.push_back(particle.position);
        return positions;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}
