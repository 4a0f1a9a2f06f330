#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/UI/UIBarButtonItem.h>
#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIViewController.h>

#include <functional>
#include <memory>

namespace Fundrel {

using Animator = std::shared_ptr<Platform::UIViewControllerAnimatedTransitioning>;

/// A transitioning delegate made of two closures: one gives the presenting animator, the
/// other the dismissing one (with the presenting animator, so that it can reuse it). It
/// keeps the presenting animator as `currentTransition`. Installed on a controller it lives
/// as long as that controller's association; asked for the dismissing animator, it detaches
/// itself from the dismissed controller.
class CustomTransitionHandler : public Platform::UIViewControllerTransitioningDelegate,
                                public std::enable_shared_from_this<CustomTransitionHandler> {
public:
    struct PresentationContext {
        std::shared_ptr<Platform::UIViewController> presented;
        std::shared_ptr<Platform::UIViewController> presenting;
        std::shared_ptr<Platform::UIViewController> source;
    };
    struct DismissContext {
        std::shared_ptr<Platform::UIViewController> dismissed;
        Animator currentTransition;
    };

    CustomTransitionHandler(std::function<Animator(const PresentationContext&)> presentation,
                            std::function<Animator(const DismissContext&)> dismissal);

    const Animator& currentTransition() const { return m_currentTransition; }
    void setCurrentTransition(Animator transition) { m_currentTransition = std::move(transition); }

    Animator animationController(const std::shared_ptr<Platform::UIViewController>& presented,
                                 const std::shared_ptr<Platform::UIViewController>& presenting,
                                 const std::shared_ptr<Platform::UIViewController>& source) override;
    Animator animationController(const std::shared_ptr<Platform::UIViewController>& dismissed) override;

private:
    Animator m_currentTransition;
    const std::function<Animator(const PresentationContext&)> m_presentation;
    const std::function<Animator(const DismissContext&)> m_dismissal;
};

/// The controller's handler (null when none). Setting one makes the presentation style
/// `custom`, the handler the transitioning delegate, and keeps it on the controller; null
/// puts back `automatic`, no delegate and no handler.
std::shared_ptr<CustomTransitionHandler> customTransitionHandler(Platform::UIViewController& controller);
void setCustomTransitionHandler(Platform::UIViewController& controller, std::shared_ptr<CustomTransitionHandler> handler);

/// Presents and returns when the presentation has completed (also when it was refused).
Platform::Async<void> present(std::shared_ptr<Platform::UIViewController> presenter,
                              std::shared_ptr<Platform::UIViewController> viewController, bool animated);
/// Dismisses and returns when the dismissal has completed.
Platform::Async<void> dismiss(std::shared_ptr<Platform::UIViewController> controller, bool animated);

/// Adds a child filling the container view (or the receiver's view) with pinned edges.
void addViewController(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> child,
                       QWidget* containerView = nullptr);
/// Takes a child out (nothing when it has no parent).
void removeViewController(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> child);
/// Puts `next` behind everything in the container, then takes `current` out; nothing when
/// both are the same.
void replace(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> current,
             std::shared_ptr<Platform::UIViewController> next, QWidget* containerView = nullptr);

/// Bar buttons that dismiss the receiver (held weakly by the button).
std::shared_ptr<Platform::UIBarButtonItem> cancelBarButtonItemToDismiss(Platform::UIViewController& receiver);
std::shared_ptr<Platform::UIBarButtonItem> closeBarButtonItemToDismiss(Platform::UIViewController& receiver);
void addCancelButtonAsLeftBarButtonItemToDismiss(Platform::UIViewController& receiver);
void addCloseButtonAsLeftBarButtonItemToDismiss(Platform::UIViewController& receiver);
/// The bar buttons' action: dismisses the receiver, animated.
void cancelPressed(Platform::UIViewController& receiver);

/// Presents as a page sheet inside a navigation controller (a new one with a close button,
/// unless the controller is one).
void presentPageSheet(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> viewController,
                      bool animated, std::function<void()> completion = {});
/// Presents as a pop-over at a bar button or a view; `forcePopOverOnIPhone` keeps it a
/// pop-over in compact traits.
void presentPopOver(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> viewController,
                    bool forcePopOverOnIPhone, Platform::UIPopoverArrowDirection permittedArrowDirections,
                    std::shared_ptr<Platform::UIBarButtonItem> sender, bool animated,
                    std::function<void()> completion = {});
void presentPopOver(Platform::UIViewController& receiver, std::shared_ptr<Platform::UIViewController> viewController,
                    bool forcePopOverOnIPhone, Platform::UIPopoverArrowDirection permittedArrowDirections,
                    QWidget* source, bool animated, std::function<void()> completion = {});

/// The view is loaded and in a window that is shown (never loads it).
bool visibleOnScreen(const Platform::UIViewController& controller);
Platform::UIEdgeInsets safeAreaInsets(Platform::UIViewController& controller);
/// Being dismissed, or moving from its parent, itself or through a parent.
bool isHierarchyBeingDismissed(const Platform::UIViewController& controller);

} // namespace Fundrel
