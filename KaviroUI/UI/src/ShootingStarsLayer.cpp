/*
 * Configures a particle emitter that throws out two kinds of tinted stars, drawn additively.
 * star() sets the look both share, star1 and star2 add rate, life and motion, and the constructor
 * installs both cells for the chosen mode. In the upwards mode they leave around straight up,
 * otherwise in all directions.
 */
#include <KaviroUI/ShootingStarsLayer.h>

#include <KaviroUI/ModuleBundle.h>

#include <numbers>

namespace KaviroUI {

namespace {

constexpr double pi = std::numbers::pi;

// What both stars share: the orange, tinted at random, fading out over two seconds.
Platform::CAEmitterCell star(const QString& name)
{
    Platform::CAEmitterCell cell;
    cell.name = name;
    cell.contents = moduleImage(name);
    cell.color = ShootingStarsLayer::orange();
    cell.redRange = 1;
    cell.greenRange = 1;
    cell.blueRange = 1;
    // From an opacity of 1, losing 0.5 per second reaches zero after 2 seconds, no later than
    // star1's shortest life of 2.5 - 0.5.
    cell.alphaSpeed = -0.5;
    cell.lifetimeRange = 0.5;
    cell.velocityRange = 5;
    cell.scale = 0.15;
    cell.scaleRange = 0.075;
    return cell;
}

} // namespace

QColor ShootingStarsLayer::orange()
{
    return QColor::fromRgbF(1, 0.5, 0);
}

ShootingStarsLayer::ShootingStarsLayer(Mode mode, quint32 seed) : CAEmitterLayer(seed), m_mode(mode)
{
    emitterShape = Shape::circle;
    emitterSize = QSizeF(20, 40);
    renderMode = RenderMode::additive;
    emitterCells = {star1(mode), star2(mode)};
}

Platform::CAEmitterCell ShootingStarsLayer::star1(Mode mode)
{
    const bool upwards = mode == Mode::shootingUpwards;
    Platform::CAEmitterCell cell = star(QStringLiteral("star1"));
    cell.birthRate = 1.5;
    cell.lifetime = 2.5;
    cell.velocity = upwards ? 40 : 20;
    // With y growing downwards this pulls against the launch: 40 straight up comes to rest after
    // 40 / 30, about 1.3 seconds.
    cell.yAcceleration = upwards ? 30 : 0;
    cell.emissionLongitude = upwards ? -pi / 2 : 0;
    cell.emissionRange = upwards ? pi / 2 : 2 * pi;
    cell.spin = 1;
    cell.spinRange = 0.5;
    return cell;
}

Platform::CAEmitterCell ShootingStarsLayer::star2(Mode mode)
{
    const bool upwards = mode == Mode::shootingUpwards;
    Platform::CAEmitterCell cell = star(QStringLiteral("star2"));
    cell.birthRate = 1;
    cell.lifetime = 3.5;
    cell.velocity = 15;
    cell.emissionLongitude = upwards ? -pi / 2 : 0;
    cell.emissionRange = upwards ? pi / 2 : 2 * pi;
    return cell;
}

} // namespace KaviroUI
