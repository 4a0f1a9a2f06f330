/*
 * Morphs a shape layer from the outline it shows to a new one and starts its endless turn. setPath
 * records the target in m_modelPath, asks action for the current transaction's duration and
 * timing, and then either hands the path straight to the base layer or starts a QVariantAnimation.
 * Each tick of that animation writes a blended outline into the base layer, so the base holds what
 * is drawn while m_modelPath holds where it is going.
 */
#include <KaviroUI/AnimatablePathShapeLayer.h>

#include <Platform/UI/CATransaction.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QVariantAnimation>

#include <cmath>
#include <limits>
#include <numbers>

namespace KaviroUI {

namespace {

// A path between two others: both are walked at the same fractions of their length and
// the points are blended. Fine enough for the outlines and rings of small controls.
QPainterPath blend(const QPainterPath& from, const QPainterPath& to, double t)
{
    // 120 steps give 121 points, both ends included, joined by straight lines.
    constexpr int samples = 120;
    QPainterPath path;
    for (int i = 0; i <= samples; ++i) {
        const double at = double(i) / samples;
        // pointAtPercent is not linear in length on curves, so the length is first converted with
        // percentAtLength. This spaces the samples evenly along each outline.
        const QPointF a = from.pointAtPercent(from.percentAtLength(from.length() * at));
        const QPointF b = to.pointAtPercent(to.percentAtLength(to.length() * at));
        const QPointF point = a + (b - a) * t;
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

} // namespace

AnimatablePathShapeLayer::AnimatablePathShapeLayer() = default;
AnimatablePathShapeLayer::~AnimatablePathShapeLayer() = default;

std::optional<AnimatablePathShapeLayer::BasicAnimation> AnimatablePathShapeLayer::action(const QString& key) const
{
    if (key != QLatin1String("path"))
        return std::nullopt;
    return BasicAnimation{QStringLiteral("path"), Platform::CATransaction::animationDuration(),
                          Platform::CATransaction::animationTimingFunction()};
}

bool AnimatablePathShapeLayer::isAnimatingPath() const
{
    return m_pathAnimation && m_pathAnimation->state() == QAbstractAnimation::Running;
}

void AnimatablePathShapeLayer::setPath(QPainterPath path)
{
    // Destroying a running animation leaves the layer at its last blended outline. That outline is
    // read next as the new start, so an interrupted change continues without a jump.
    m_pathAnimation.reset();
    const QPainterPath shown = CAShapeLayer::path();
    // Set before the animation starts, because its callbacks read the target from this member.
    m_modelPath = path;
    const std::optional<BasicAnimation> animation = action(QStringLiteral("path"));
    // An empty outline has no points to move from or to: it appears or goes at once.
    if (!animation || animation->duration <= 0 || !Platform::areAnimationsEnabled() || shown.isEmpty() || path.isEmpty() || shown == path) {
        CAShapeLayer::setPath(std::move(path));
        return;
    }
    m_pathAnimation = std::make_unique<QVariantAnimation>();
    m_pathAnimation->setStartValue(0.0);
    m_pathAnimation->setEndValue(1.0);
    // Qt counts in milliseconds: 0.2 s becomes 200.
    m_pathAnimation->setDuration(int(std::lround(animation->duration * 1000)));
    m_pathAnimation->setEasingCurve(animation->timingFunction);
    QObject::connect(m_pathAnimation.get(), &QVariantAnimation::valueChanged, [this, shown](const QVariant& value) {
        const double t = value.toDouble();
        // At the end the exact path replaces the sampled one, so true curves are restored.
        CAShapeLayer::setPath(t >= 1 ? m_modelPath : blend(shown, m_modelPath, t));
    });
    QObject::connect(m_pathAnimation.get(), &QVariantAnimation::finished,
                     [this] { CAShapeLayer::setPath(m_modelPath); });
    m_pathAnimation->start();
}

void AnimatablePathShapeLayer::startRotation(double duration, double delay)
{
    // Removing the old turn first lets a repeated call start over from angle 0.
    removeAnimation(rotationAnimationKey);
    Animation turn;
    turn.keyPath = Animation::KeyPath::rotation;
    turn.from = 0;
    turn.to = double(float(2 * std::numbers::pi));
    turn.duration = duration;
    turn.repeatCount = std::numeric_limits<double>::infinity();
    turn.delay = delay;
    addAnimation(rotationAnimationKey, turn);
}

} // namespace KaviroUI
