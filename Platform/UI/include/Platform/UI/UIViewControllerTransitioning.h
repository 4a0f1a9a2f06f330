#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Platform {

class UIViewController;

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
    void cancelInteractiveTransition() { m_cancelled = true; }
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

/// Gives the animators of a custom presentation (presentation style `custom`).
class UIViewControllerTransitioningDelegate {
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>& source) = 0;
    virtual std::shared_ptr<UIViewControllerAnimatedTransitioning> animationController(
        const std::shared_ptr<UIViewController>& dismissed) = 0;
};

} // namespace Platform
