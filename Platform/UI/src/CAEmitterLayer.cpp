/*
 * Simulates particles for a widget and draws them over it. While attached, a Host owned by the
 * layer turns animation ticks into elapsed seconds for `advance`, which runs whole fixed steps;
 * each step moves and ages the particles, drops the expired ones and spawns new ones. The host
 * also filters the view's paint events and has `paint` draw the current particles after the view's
 * own content. Particles refer to their cell by index, so reordering or shrinking `emitterCells`
 * affects those already alive.
 */
#include <Platform/UI/CAEmitterLayer.h>

#include "MainQueue.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Platform {

// Ticks the simulation on Qt's animation timer and paints the particles after the view.
class CAEmitterLayer::Host : public QObject {
public:
    Host(CAEmitterLayer& layer, QWidget* view) : m_layer(layer)
    {
        view->installEventFilter(this);
        m_ticker.setStartValue(0.0);
        m_ticker.setEndValue(1.0);
        m_ticker.setDuration(1000);
        // Loops without end; the animated value is unused, only its change signal serves as the
        // tick.
        m_ticker.setLoopCount(-1);
        QObject::connect(&m_ticker, &QVariantAnimation::valueChanged, this, [this, view] {
            // Loop count and loop time join into one running clock in milliseconds: loop 2 at 250
            // ms is 2250, and after a last tick at 2234 the layer advances by 0.016 s.
            const int now = m_ticker.currentLoop() * 1000 + m_ticker.currentLoopTime();
            m_layer.advance((now - m_last) / 1000.0);
            m_last = now;
            view->update();
        });
        m_ticker.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* view = static_cast<QWidget*>(watched);
            // Calling `event` directly bypasses the event filters, so this does not recurse. The
            // cast is needed because `event` is public in QObject but protected in QWidget.
            static_cast<QObject*>(view)->event(event);
            QPainter painter(view);
            m_layer.paint(painter);
            // The view has already handled the event; returning false would make it paint again,
            // over the particles.
            return true;
        }
        return false;
    }

private:
    CAEmitterLayer& m_layer;
    QVariantAnimation m_ticker;
    int m_last = 0;
};

CAEmitterLayer::CAEmitterLayer(quint32 seed) : m_random(seed) {}

// Defined here, where Host is a complete type that can be deleted.
CAEmitterLayer::~CAEmitterLayer() = default;

void CAEmitterLayer::addToView(QWidget* view)
{
    detail::assertMainThread();
    removeFromView();
    m_view = view;
    m_host = std::make_unique<Host>(*this, view);
}

void CAEmitterLayer::removeFromView()
{
    // Destroying the host stops the ticks and removes its event filter; the update after it then
    // repaints the view without particles.
    m_host.reset();
    if (m_view)
        m_view->update();
    m_view.clear();
    m_particles.clear();
    m_births.clear();
    m_pending = 0;
}

double CAEmitterLayer::spread(double range)
{
    // Uniform from -range up to range. A zero range draws no random number, so it leaves the
    // seeded sequence untouched.
    return range == 0 ? 0 : (m_random.generateDouble() * 2 - 1) * range;
}

void CAEmitterLayer::advance(double seconds)
{
    m_pending += std::max(0.0, seconds);
    // Fixed steps, so that the particles do not depend on how time was cut into ticks.
    constexpr double dt = 1.0 / stepsPerSecond;
    // The remainder waits for the next call. The small tolerance lets a sum that rounding left
    // just short of a step still count as one.
    while (m_pending + 1e-9 >= dt) {
        m_pending -= dt;
        step();
    }
}

void CAEmitterLayer::step()
{
    constexpr double dt = 1.0 / stepsPerSecond;
    for (Particle& particle : m_particles) {
        const CAEmitterCell& cell = emitterCells[particle.cell];
        particle.velocity += QPointF(cell.xAcceleration, cell.yAcceleration) * dt;
        particle.position += particle.velocity * dt;
        particle.rotation += particle.spin * dt;
        particle.age += dt;
        particle.color.setAlphaF(float(std::clamp(particle.color.alphaF() + cell.alphaSpeed * dt, 0.0, 1.0)));
    }
    std::erase_if(m_particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    m_births.resize(emitterCells.size(), 0.0);
    for (std::size_t index = 0; index < emitterCells.size(); ++index) {
        // Fractions of a birth carry over: at 0.4 per step the sums are 0.4, 0.8, then 1.2, which
        // spawns one and keeps 0.2.
        m_births[index] += emitterCells[index].birthRate * birthRate * dt;
        while (m_births[index] >= 1) {
            m_births[index] -= 1;
            spawn(index);
        }
    }
}

void CAEmitterLayer::spawn(std::size_t cellIndex)
{
    const CAEmitterCell& cell = emitterCells[cellIndex];
    Particle particle;
    particle.cell = cellIndex;
    QPointF origin = emitterPosition;
    switch (emitterShape) {
    case Shape::point: break;
    case Shape::line: origin.rx() += spread(emitterSize.width() / 2); break;
    case Shape::rectangle:
        origin += QPointF(spread(emitterSize.width() / 2), spread(emitterSize.height() / 2));
        break;
    case Shape::circle: {
        // Evenly inside the ellipse of the emitter's size.
        const double angle = m_random.generateDouble() * 2 * M_PI, radius = std::sqrt(m_random.generateDouble());
        origin += QPointF(std::cos(angle) * radius * emitterSize.width() / 2, std::sin(angle) * radius * emitterSize.height() / 2);
        break;
    }
    }
    particle.position = origin;
    // `emissionRange` is the full width of the cone, hence the half; the other ranges apply in
    // full to either side.
    const double direction = cell.emissionLongitude + spread(cell.emissionRange / 2);
    const double speed = cell.velocity + spread(cell.velocityRange);
    particle.velocity = QPointF(std::cos(direction), std::sin(direction)) * speed;
    particle.lifetime = std::max(0.0, (cell.lifetime + spread(cell.lifetimeRange)) * lifetime);
    particle.spin = cell.spin + spread(cell.spinRange);
    particle.scale = std::max(0.0, cell.scale + spread(cell.scaleRange));
    const auto channel = [this](float value, double range) { return float(std::clamp(value + spread(range), 0.0, 1.0)); };
    particle.color = QColor::fromRgbF(channel(cell.color.redF(), cell.redRange), channel(cell.color.greenF(), cell.greenRange),
                                      channel(cell.color.blueF(), cell.blueRange), cell.color.alphaF());
    if (particle.lifetime > 0)
        m_particles.push_back(particle);
}

void CAEmitterLayer::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (renderMode == RenderMode::additive)
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
    for (const Particle& particle : m_particles) {
        const Image& contents = emitterCells[particle.cell].contents;
        if (contents.isNull())
            continue;
        // The picture multiplied by the particle's colour.
        QImage tinted = contents.image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_Multiply);
        tint.fillRect(tinted.rect(), QColor(particle.color.red(), particle.color.green(), particle.color.blue()));
        // Multiplying by an opaque colour also fills the transparent pixels; this cuts the result
        // back to the picture's own alpha.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, contents.image());
        tint.end();
        const QSizeF size = contents.size() * particle.scale;
        painter.save();
        painter.translate(particle.position);
        painter.rotate(particle.rotation * 180 / M_PI);
        // The particle's alpha was left out of the tint, so it is applied here, once.
        painter.setOpacity(particle.color.alphaF());
        painter.drawImage(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), tinted);
        painter.restore();
    }
    painter.restore();
}

} // namespace Platform
