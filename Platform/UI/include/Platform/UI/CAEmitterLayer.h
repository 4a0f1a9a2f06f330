#pragma once

#include <Platform/Image.h>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QPainter;


namespace Platform {

/// One kind of particle of an emitter: its picture and how particles of it are born, move,
/// turn, are tinted and fade. Angles in radians, speeds in points per second (squared for
/// accelerations; y points down). A range spreads a value evenly by ± that much per particle;
/// an emission range is the whole angle of the cone around the longitude.
struct CAEmitterCell {
    QString name;
    Image contents;
    double birthRate = 0;
    double lifetime = 0;
    double lifetimeRange = 0;
    double velocity = 0;
    double velocityRange = 0;
    double xAcceleration = 0;
    double yAcceleration = 0;
    double emissionLongitude = 0;
    double emissionRange = 0;
    double spin = 0;
    double spinRange = 0;
    double scale = 1;
    double scaleRange = 0;
    QColor color = Qt::white;
    double redRange = 0;
    double greenRange = 0;
    double blueRange = 0;
    double alphaSpeed = 0;
};

/// A particle emitter: a seeded simulation of its cells' particles, stepped in fixed steps
/// on Qt's animation timer (the test clock in tests) while it is added to a view, and drawn
/// over that view's content. The same seed and the same times give the same particles.
/// Main thread only.
class CAEmitterLayer {
public:
    enum class Shape { point, line, rectangle, circle };
    enum class RenderMode { unordered, additive };

    struct Particle {
        std::size_t cell = 0;
        QPointF position;
        QPointF velocity;
        double age = 0;
        double lifetime = 0;
        double rotation = 0;
        double spin = 0;
        double scale = 1;
        QColor color;
    };

    /// Simulation steps per second.
    static constexpr int stepsPerSecond = 120;

    explicit CAEmitterLayer(quint32 seed = 1);
    virtual ~CAEmitterLayer();
    CAEmitterLayer(const CAEmitterLayer&) = delete;
    CAEmitterLayer& operator=(const CAEmitterLayer&) = delete;

    QPointF emitterPosition;
    QSizeF emitterSize;
    Shape emitterShape = Shape::point;
    RenderMode renderMode = RenderMode::unordered;
    /// Factors on every cell's birth rate and lifetime.
    double birthRate = 1;
    double lifetime = 1;
    std::vector<CAEmitterCell> emitterCells;

    /// Starts the simulation in `view` (its coordinates) and draws over it; one view at a
    /// time. Removing (or the view's end) stops it and clears the particles.
    void addToView(QWidget* view);
    void removeFromView();
    QWidget* view() const { return m_view; }

    /// Advances the simulation by `seconds` (whole steps; the rest is kept for later).
    void advance(double seconds);
    const std::vector<Particle>& particles() const { return m_particles; }
    void paint(QPainter& painter) const;

private:
    class Host;
    void step();
    void spawn(std::size_t cellIndex);
    double spread(double range);

    QRandomGenerator m_random;
    std::vector<Particle> m_particles;
    std::vector<double> m_births;
    double m_pending = 0;
    QPointer<QWidget> m_view;
    std::unique_ptr<Host> m_host;
};

} // namespace Platform
