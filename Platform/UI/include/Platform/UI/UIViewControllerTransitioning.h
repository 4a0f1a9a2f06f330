#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Platform {

class UIViewController;
class UIViewControllerAnimatedTransitioning;
class UIViewControllerInteractiveTransitioning;

/// What an animator of a custom presentation or dismissal is given: the container view its
/// views go in, the controllers on both sides, and the call that ends the transition.
class UIViewControllerContextTransitioning {
public:
    UIViewControllerContextTransitioning(QWidget* containerView, std::shared_ptr<UIViewController> from,
                                         std::shared_ptr<UIViewController> to, bool animated,
                                         std::function<void(bool)> complete)
        : m_containerView(containerView),
          m_from(std::move(from)),
          m_to(std::move(to)),
          m_animated(animated),
          m_complete(std::move(complete)) {}

    /// Null once the container is gone (its window closed).
    QWidget* containerView() const { return m_containerView; }
    const std::shared_ptr<UIViewController>& fromViewController() const { return m_from; }
    const std::shared_ptr<UIViewController>& toViewController() const { return m_to; }
    bool isAnimated() const { return m_animated; }
    bool transitionWasCancelled() const { return m_cancelled; }
    /// An interactive transition's progress, as its interaction controller reports it.
    bool isInteractive() const { return m_interactive; }
    double percentComplete() const { return m_percent; }
    void updateInteractiveTransition(double percent) { m_percent = percent; }
    void finishInteractiveTransition() { m_percent = 1; }
    void cancelInteractiveTransition() { m_cancelled = true; }
    /// The animator of the transition; what a percent-driven interaction controller drives.
    const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator() const { return m_animator; }
    void setAnimator(std::shared_ptr<UIViewControllerAnimatedTransitioning> animator, bool interactive) {
        m_animator = std::move(animator);
        m_interactive = interactive;
    }
    /// Ends the transition; only the first call counts.
    void completeTransition(bool didComplete) {
        if (auto complete = std::exchange(m_complete, nullptr)) {
            complete(didComplete);
        }
    }
    bool isComplete() const { return !m_complete; }

private:
    QPointer<QWidget> m_containerView;
    std::shared_ptr<UIViewController> m_from;
    std::shared_ptr<UIViewController> m_to;
    bool m_animated;
    bool m_cancelled = false;
    bool m_interactive = false;
    double m_percent = 0;
    std::shared_ptr<UIViewControllerAnimatedTransitioning> m_animator;
    std::function<void(bool)> m_complete;
};

/// An animator of a custom transition.
class UIViewControllerAnimatedTransitioning {
public:
    virtual ~UIViewControllerAnimatedTransitioning() = default;
    virtual double transitionDuration(const UIViewControllerContextTransitioning* context) const = 0;
    /// Puts the views in place (animated or not) and calls `completeTransition` at the end.
    virtual void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};

/// Drives a transition from outside (a drag): given the transition instead of its animator.
class UIViewControllerInteractiveTransitioning {
public:
    virtual ~UIViewControllerInteractiveTransitioning() = default;
    virtual void startInteractiveTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) = 0;
};

/// Gives the animators of a custom presentation (presentation style `custom`), and the
/// interaction controllers that drive them (none by default: the animator runs by itself).
class UIViewControllerTransitioningDelegate {
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) = 0;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
        const std::shared_ptr<UIViewController>& dismissed) = 0;
    virtual std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
    virtual std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
};

} // namespace Platform
