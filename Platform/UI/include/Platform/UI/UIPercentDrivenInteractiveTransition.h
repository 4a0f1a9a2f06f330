#pragma once

#include <Platform/UI/UIViewControllerTransitioning.h>

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace Platform {

/// An interaction controller that drives a transition's animator by a fraction: the view
/// animations the animator starts (`animate`) are held at their start and follow `update`;
/// `finish` plays the rest forward, `cancel` plays them back to their start and marks the
/// transition cancelled, both on the animation timer (the test clock in tests), each taking
/// its share of the animator's duration. The animator ends the transition from its
/// animation's completion as it always does (`completeTransition(!transitionWasCancelled())`).
/// A transition whose views are gone ends its animations unfinished and is left alone.
/// Delays of the held animations are not kept. Main thread.
class UIPercentDrivenInteractiveTransition : public UIViewControllerInteractiveTransitioning {
public:
    void startInteractiveTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) override;

    /// The fraction shown, 0 to 1.
    double percentComplete() const { return m_percent; }
    /// The animator's duration for the transition; 0 before it has started.
    double duration() const;
    /// Moves the transition to `percent` (clamped to 0…1). Nothing once finished or cancelled.
    void update(double percent);
    void finish();
    void cancel();
    bool isRunning() const { return m_context.lock() != nullptr && !m_ended; }

private:
    std::weak_ptr<UIViewControllerContextTransitioning> m_context;
    std::vector<QPointer<QObject>> m_animations;
    double m_percent = 0;
    bool m_ended = false;
};

} // namespace Platform
