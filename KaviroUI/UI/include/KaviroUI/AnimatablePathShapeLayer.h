#pragma once

#include <Platform/UI/CALayer.h>

#include <QEasingCurve>
#include <QPainterPath>
#include <QString>

#include <memory>
#include <optional>

class QVariantAnimation;

namespace KaviroUI {

/// A shape layer whose path changes animate with the duration and timing of the current
/// animation transaction (`Platform::CATransaction`), and which can spin endlessly about its
/// centre. The animations run on Qt's animation timer (the test clock in tests). Main thread.
class AnimatablePathShapeLayer : public Platform::CAShapeLayer {
public:
    /// The key of the spinning animation.
    const QString rotationAnimationKey = QStringLiteral("rotationAnimationKey");

    /// What a change of a key animates with: a basic animation from the shown value to the
    /// new one.
    struct BasicAnimation {
        QString keyPath;
        double duration = 0;
        QEasingCurve timingFunction;
    };

    AnimatablePathShapeLayer();
    ~AnimatablePathShapeLayer();

    /// For "path": an animation of "path" with the current transaction's duration and
    /// timing; other keys animate as on any shape layer (none here).
    std::optional<BasicAnimation> action(const QString& key) const;

    /// The path the layer is set to. While a change animates, the drawn path (`path()`)
    /// moves from the one shown before towards it.
    const QPainterPath& modelPath() const { return m_modelPath; }
    /// Sets the path, animated as `action("path")` says (at once for a zero duration).
    void setPath(QPainterPath path);
    bool isAnimatingPath() const;

    /// Replaces any spinning with a turn of 0 to 2π taking `duration` seconds, starting
    /// `delay` seconds from now and repeating for good. The owner stops it by removing the
    /// animation under `rotationAnimationKey`.
    void startRotation(double duration, double delay);

private:
    QPainterPath m_modelPath;
    std::unique_ptr<QVariantAnimation> m_pathAnimation;
};

} // namespace KaviroUI
