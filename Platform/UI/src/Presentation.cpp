// Modal presentation of view controllers: the links between presenter and presented, where
// the presented view goes for each style, and custom transitions run by an animator.
#include <Platform/UI/UIViewController.h>

#include "MainQueue.h"
#include "PresentationHost.h"
#include "UIViewControllerPrivate.h"

#include <QWidget>

#include <stdexcept>

namespace Platform {

namespace {

// Hands the completion to the main queue instead of calling it here, so it does not run in the
// middle of the caller's changes. The controllers in `keep` are captured with it and so stay alive
// until it has run.
void postCompletion(std::function<void()> completion, std::vector<std::shared_ptr<UIViewController>> keep = {}) {
    detail::postToMainQueue([keep = std::move(keep), completion = std::move(completion)] {
        if (completion) {
            completion();
        }
    });
}

// Null when the view is not loaded or its window is hidden. present() then skips the animator, and
// showPresented() gives the presented view a window of its own.
QWidget* visibleWindowOf(UIViewController& controller) {
    QWidget* view = controller.viewIfLoaded();
    QWidget* window = view ? view->window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

// Runs the transition: by its animator, or driven by its interaction controller.
void start(const std::shared_ptr<UIViewControllerContextTransitioning>& transition,
           const std::shared_ptr<UIViewControllerAnimatedTransitioning>& animator,
           const std::shared_ptr<UIViewControllerInteractiveTransitioning>& interaction) {
    // The transition learns its animator, and whether it is interactive, before either object is
    // started with it.
    transition->setAnimator(animator, interaction != nullptr);
    if (interaction) {
        interaction->startInteractiveTransition(transition);
    } else {
        animator->animateTransition(transition);
    }
}

} // namespace

// Climbs to the outermost parent. Presentation links are kept on that controller alone, so a child
// and its container give the same answers about who presents whom.
UIViewController* UIViewController::presentationContext() const {
    auto* context = const_cast<UIViewController*>(this);
    while (auto parent = context->d->parent.lock()) {
        context = parent.get();
    }
    return context;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    return presentationContext()->d->presenting.lock();
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return presentationContext()->d->presented;
}

// Only a pop-over adapts, and only where the context's width is compact; other styles are returned
// as set. There the delegate's answer decides: `none` keeps the pop-over, another style replaces
// it, and no answer gives full screen.
UIModalPresentationStyle UIViewController::effectivePresentationStyle(UIViewController& context) {
    UIModalPresentationStyle style = d->presentationStyle;
    if (style != UIModalPresentationStyle::popover) {
        return style;
    }
    QWidget* view = context.viewIfLoaded();
    if (UITraitCollection::of(view).horizontalSizeClass != UIUserInterfaceSizeClass::compact) {
        return style;
    }
    // Compact: the delegate may keep the pop-over; else the platform shows it full screen.
    const auto controller = presentationController();
    if (const auto delegate = controller->delegate()) {
        const auto answer = delegate->adaptivePresentationStyle(*controller, UITraitCollection::of(view));
        if (answer == UIModalPresentationStyle::none) {
            return UIModalPresentationStyle::popover;
        }
        if (answer) {
            return *answer;
        }
    }
    return UIModalPresentationStyle::fullScreen;
}

void UIViewController::present(std::shared_ptr<UIViewController> viewController, bool animated,
                               std::function<void()> completion) {
    detail::assertMainThread();
    if (!viewController) {
        throw std::invalid_argument("present: no view controller");
    }
    UIViewController* context = presentationContext();
    // A refused presentation still calls its completion once, so that awaiting callers end.
    if (context->d->presented) {
        qCWarning(detail::uiLog, "Attempt to present a view controller from one that is already presenting; ignored");
        postCompletion(std::move(completion));
        return;
    }
    // Refused are the context itself, a controller inside a container, and one that another
    // controller already presents: a controller can have only one place on screen.
    if (viewController.get() == context || viewController->parent() || !viewController->d->presenting.expired()) {
        qCWarning(detail::uiLog, "Attempt to present a view controller that is already on screen; ignored");
        postCompletion(std::move(completion));
        return;
    }
    const auto presenter = context->shared_from_this();
    // The window's size is noted only while the view is still unloaded, so it is there for the
    // loading.
    if (QWidget* window = visibleWindowOf(*context); window && !viewController->viewIfLoaded()) {
        viewController->d->loadSize = window->size();
    }
    // The presenter owns the presented controller, while the link back is weak, so the two do not
    // keep each other alive. Both links are set here and have to be cleared together, since
    // dismiss() follows one to reach the other.
    context->d->presented = viewController;
    viewController->d->presenting = presenter;
    viewController->d->beingPresented = true;
    const auto controller = viewController->presentationController();
    controller->m_presenting = presenter;

    const UIModalPresentationStyle style = viewController->effectivePresentationStyle(*context);
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interaction;
    // Only the custom style asks the delegate for an animator. Without animation the animator is
    // still used, with `animated` false passed to the transition, but no interaction controller is
    // asked for.
    if (style == UIModalPresentationStyle::custom) {
        if (const auto delegate = viewController->transitioningDelegate()) {
            animator = delegate->animationController(viewController, presenter, shared_from_this());
            interaction = animator && animated ? delegate->interactionControllerForPresentation(animator) : nullptr;
        }
    }
    std::weak_ptr<UIViewController> weakPresented = viewController;
    // Ends the presentation on both paths, with or without an animator. When a transition was
    // cancelled it takes the view down and clears both links, but only if the presenter still
    // presents this controller. The local `presented` keeps the controller alive while the owning
    // link is reset.
    auto finish = [weakPresented, presenter, completion = std::move(completion)](bool didComplete) mutable {
        const auto presented = weakPresented.lock();
        if (presented) {
            presented->d->beingPresented = false;
            if (!didComplete && presenter->d->presented == presented) {
                presented->hidePresented();
                presented->d->presenting.reset();
                presenter->d->presented.reset();
            }
        }
        postCompletion(std::move(completion), {presenter});
    };

    QWidget* window = visibleWindowOf(*context);
    if (animator && window) {
        // The `free` layout leaves the placing of the views to the transition. The host is
        // remembered in the controller because dismiss() runs its animator in the same container.
        auto* host = new detail::PresentationHost(window, detail::PresentationHost::Layout::free, Qt::transparent);
        viewController->d->host = host;
        controller->m_containerView = host;
        auto transition = std::make_shared<UIViewControllerContextTransitioning>(host, presenter, viewController,
                                                                                 animated, std::move(finish));
        start(transition, animator, interaction);
        return;
    }
    // Without an animator or a visible window the view is put up at once and the presentation is
    // complete; the caller's completion still goes through the queue.
    viewController->showPresented(*context, style);
    finish(true);
}

// Takes away whatever the context presents, or the context itself when it presents nothing. If A
// presents B and B presents C, a call on A removes B and C, while a call on B or on C removes only
// C.
void UIViewController::dismiss(bool animated, std::function<void()> completion) {
    detail::assertMainThread();
    UIViewController* context = presentationContext();
    const std::shared_ptr<UIViewController> presenter =
        context->d->presented ? context->shared_from_this() : context->d->presenting.lock();
    if (!presenter || presenter->d->presented->d->beingDismissed) {
        // Nothing to dismiss, or a dismissal already on its way: only the completion runs.
        postCompletion(std::move(completion));
        return;
    }
    // Collected from the lowest screen to the topmost. These strong references keep the
    // controllers alive while the links between them are cut.
    std::vector<std::shared_ptr<UIViewController>> dismissed;
    for (auto presented = presenter->d->presented; presented; presented = presented->d->presented) {
        dismissed.push_back(presented);
    }
    const auto first = dismissed.front();
    // Marked before any transition starts, so that a second dismiss() meanwhile only runs its
    // completion.
    for (const auto& presented : dismissed) {
        presented->d->beingDismissed = true;
    }
    // After a cancelled transition the links and views stay as they were and only the marks are
    // cleared. The check against the first screen skips the teardown if the presenter no longer
    // presents it.
    auto finish = [presenter, dismissed, completion = std::move(completion)](bool didComplete) mutable {
        if (didComplete && presenter->d->presented == dismissed.front()) {
            // The topmost screen leaves first, as it covers the others.
            for (auto it = dismissed.rbegin(); it != dismissed.rend(); ++it) {
                (*it)->hidePresented();
                (*it)->d->presenting.reset();
                (*it)->d->presented.reset();
            }
            presenter->d->presented.reset();
        }
        for (const auto& presented : dismissed) {
            presented->d->beingDismissed = false;
        }
        // The presenter and the dismissed controllers go along with the completion, so none of
        // them is destroyed before it has run.
        dismissed.push_back(presenter);
        postCompletion(std::move(completion), std::move(dismissed));
    };

    std::shared_ptr<UIViewControllerAnimatedTransitioning> animator;
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interaction;
    // Only a single custom screen can leave with an animator; a chain of two or more goes at once.
    if (dismissed.size() == 1 && first->d->presentationStyle == UIModalPresentationStyle::custom) {
        if (const auto delegate = first->transitioningDelegate()) { // held while it answers
            animator = delegate->animationController(first);
            interaction = animator && animated ? delegate->interactionControllerForDismissal(animator) : nullptr;
        }
    }
    // An animator runs in the container of a custom presentation; a screen the platform
    // presented itself (no animator then) leaves at once.
    if (animator && first->d->host) {
        auto transition = std::make_shared<UIViewControllerContextTransitioning>(first->d->host, first, presenter,
                                                                                 animated, std::move(finish));
        start(transition, animator, interaction);
        return;
    }
    finish(true);
}

// Shows the view in one of three ways: as an application-modal window when the context has no
// visible window, as a direct child covering that window, or in a card inside a host. Styles other
// than the sheets and the pop-over cover the window, including a custom one without an animator.
void UIViewController::showPresented(UIViewController& context, UIModalPresentationStyle style) {
    using Layout = detail::PresentationHost::Layout;
    QWidget* presentedView = view();
    QWidget* window = visibleWindowOf(context);
    if (!window) {
        presentedView->setParent(nullptr);
        presentedView->setWindowTitle(title());
        // Set before show(), because Qt does not apply a new modality to a window that is already
        // visible.
        presentedView->setWindowModality(Qt::ApplicationModal);
        presentedView->show();
        return;
    }
    Layout layout = Layout::cover;
    QColor dim = Qt::transparent;
    if (style == UIModalPresentationStyle::pageSheet || style == UIModalPresentationStyle::formSheet) {
        layout = Layout::centredCard;
        dim = QColor(0, 0, 0, 100);
    } else if (style == UIModalPresentationStyle::popover) {
        layout = Layout::anchoredCard;
    }
    if (layout == Layout::cover) {
        // QWidget::setParent() hides the widget, so show() has to follow. No host exists in this
        // layout; the view itself follows the window's size.
        presentedView->setParent(window);
        d->events->followSizeOf(window);
        presentedView->raise();
        presentedView->show();
        presentedView->setFocus();
        return;
    }
    auto* host = new detail::PresentationHost(window, layout, dim);
    d->host = host;
    if (d->presentationController) {
        d->presentationController->m_containerView = host;
    }
    if (layout == Layout::anchoredCard) {
        host->setPreferredSize(d->preferredContentSize);
        // The host's callback holds the controller weakly, so a host waiting for its deletion does
        // not keep the controller alive.
        std::weak_ptr<UIViewController> weak = weak_from_this();
        host->onTapOutside = [weak] {
            if (auto presented = weak.lock()) {
                presented->dismiss(true);
            }
        };
    }
    host->hold(presentedView);
    presentedView->raise();
    presentedView->setFocus();
}

// Undoes each of the ways in which a view is shown, so it also copes with a view that was never
// loaded and with a missing host.
void UIViewController::hidePresented() {
    QWidget* presentedView = viewIfLoaded();
    if (presentedView) {
        if (d->events) {
            d->events->followSizeOf(nullptr);
        }
        // The modality is put back so that the view can be shown differently next time. The view
        // must leave its parent before the host is destroyed, as Qt deletes a widget's children
        // with it.
        presentedView->hide();
        presentedView->setWindowModality(Qt::NonModal);
        presentedView->setParent(nullptr);
    }
    if (QWidget* host = d->host) {
        // Possibly inside an event of the host (a click outside the card): destroyed later.
        host->hide();
        host->deleteLater();
    }
    // The host lives on until the event loop deletes it, so the pointers to it are cleared now and
    // a new presentation does not find the old container.
    d->host.clear();
    if (d->presentationController) {
        d->presentationController->m_containerView.clear();
    }
}

} // namespace Platform
