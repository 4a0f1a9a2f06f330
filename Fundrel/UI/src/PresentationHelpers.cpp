/*
 * Presents, dismisses and embeds view controllers, and ties helper objects to a controller's
 * lifetime through its associations. Custom transitions store their handler on the controller and
 * detach it again when the dismissal animator is requested. Child controllers are moved in and out
 * with willMove and didMove placed around the view changes. The cancel and close buttons all end
 * in cancelPressed, while the sheet and pop-over functions set the modal style before calling
 * present.
 */
#include <Fundrel/PresentationHelpers.h>

#include <Fundrel/LayoutPinning.h>

#include <Lexora/L10nGlobal.h>

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/UI/UINavigationController.h>
#include <Platform/UI/UIView.h>

namespace Fundrel {

using Platform::UIModalPresentationStyle;
using Platform::UIViewController;

namespace {

// Association keys: the addresses of these values.
const char customTransitionKey = 0;
// Both keys hold 0, but as separate objects they have different addresses and so select different
// slots.
const char popOverKey = 0;

/// Keeps a pop-over a pop-over in compact traits.
class DisableAdaptivePopOverPresentation final : public Platform::UIPopoverPresentationControllerDelegate {
public:
    // Answering none tells the presentation not to adapt to another style when the traits are
    // compact.
    std::optional<UIModalPresentationStyle> adaptivePresentationStyle(Platform::UIPresentationController&,
                                                                        const Platform::UITraitCollection&) override {
        return UIModalPresentationStyle::none;
    }
};

// Holds the controller weakly because the button is stored in the controller's own navigation
// item; a strong capture would form a cycle and keep it alive. If the controller is gone when the
// button is pressed, nothing happens.
std::function<void()> dismissing(UIViewController& receiver) {
    std::weak_ptr<UIViewController> weak = receiver.weak_from_this();
    return [weak] {
        if (auto controller = weak.lock()) {
            cancelPressed(*controller);
        }
    };
}

// Does nothing for a view without a parent. Otherwise the constraints stay active, so the view
// keeps following its parent's size after this call.
void pinToSuperview(QWidget* view) {
    if (view->parentWidget()) {
        pinEdgesTo(view, view->parentWidget());
    }
}

// The style is set before presentationController() is read, since the kind of presentation
// controller depends on it. The completion is passed straight on to present.
void popOver(UIViewController& receiver, const std::shared_ptr<UIViewController>& viewController, bool force,
             bool animated, std::function<void()> completion) {
    viewController->setModalPresentationStyle(UIModalPresentationStyle::popover);
    viewController->setModalTransitionStyle(Platform::UIModalTransitionStyle::crossDissolve);
    if (force) {
        auto keeper = std::make_shared<DisableAdaptivePopOverPresentation>();
        if (auto controller = viewController->presentationController()) {
            controller->setDelegate(keeper);
        }
        // The association keeps the delegate alive as long as the presented controller, because
        // UIKit delegates are not owning. The move comes after setDelegate, which still needs the
        // filled pointer.
        viewController->associations().set(&popOverKey, std::move(keeper));
    }
    receiver.present(viewController, animated, std::move(completion));
}

} // namespace

// Either function may be empty; the matching animationController overload then returns a null
// animator.
CustomTransitionHandler::CustomTransitionHandler(std::function<Animator(const PresentationContext&)> presentation,
                                                 std::function<Animator(const DismissContext&)> dismissal)
    : m_presentation(std::move(presentation)), m_dismissal(std::move(dismissal)) {}

Animator CustomTransitionHandler::animationController(const std::shared_ptr<UIViewController>& presented,
                                                      const std::shared_ptr<UIViewController>& presenting,
                                                      const std::shared_ptr<UIViewController>& source) {
    // Remembered so that the dismissal function can receive the animator used for presenting. An
    // empty presentation function resets it to null.
    m_currentTransition = m_presentation ? m_presentation({presented, presenting, source}) : nullptr;
    return m_currentTransition;
}

// The animator is created first, then the controller loses its custom style, its delegate and its
// stored handler. A handler therefore serves one presentation and dismissal, and must be set again
// before the next. It has to be owned by a shared_ptr, or shared_from_this throws.
Animator CustomTransitionHandler::animationController(const std::shared_ptr<UIViewController>& dismissed) {
    const auto self = shared_from_this(); // the detaching below may drop the last other owner
    Animator result = m_dismissal ? m_dismissal({dismissed, m_currentTransition}) : nullptr;
    if (dismissed) {
        dismissed->setModalPresentationStyle(UIModalPresentationStyle::automatic);
        dismissed->setTransitioningDelegate({});
        dismissed->associations().set<CustomTransitionHandler>(&customTransitionKey, nullptr);
    }
    return result;
}

std::shared_ptr<CustomTransitionHandler> customTransitionHandler(UIViewController& controller) {
    return controller.associations().get<CustomTransitionHandler>(&customTransitionKey);
}

// Keeps style, delegate and stored handler in step: a handler sets all three, and null restores
// the automatic style and clears the other two.
void setCustomTransitionHandler(UIViewController& controller, std::shared_ptr<CustomTransitionHandler> handler) {
    if (handler) {
        controller.setModalPresentationStyle(UIModalPresentationStyle::custom);
        controller.setTransitioningDelegate(handler);
    } else {
        controller.setModalPresentationStyle(UIModalPresentationStyle::automatic);
        controller.setTransitioningDelegate({});
    }
    // Comes last because it moves the handler away, and the delegate call above still needs it.
    // Moving a null pointer in empties the slot.
    controller.associations().set(&customTransitionKey, std::move(handler));
}

// Takes the controllers by value so the coroutine keeps them alive while it is suspended. It
// finishes when present calls its completion, not when the presentation starts.
Platform::Async<void> present(std::shared_ptr<UIViewController> presenter, std::shared_ptr<UIViewController> viewController,
                              bool animated) {
    // Switches to the main actor before touching the controllers, since UI objects belong to the
    // main thread.
    co_await Platform::MainActor::shared().enter();
    auto start = [presenter, viewController, animated](Platform::CheckedContinuation<void> continuation) {
        presenter->present(viewController, animated, [continuation] { continuation.resume(); });
    };
    co_await Platform::withCheckedContinuation<void>("present(viewController:animated:)", start);
}

Platform::Async<void> dismiss(std::shared_ptr<UIViewController> controller, bool animated) {
    co_await Platform::MainActor::shared().enter();
    // The completion is the one place that resumes the continuation, so the awaiting caller goes
    // on only after dismiss has reported that it is done.
    auto start = [controller, animated](Platform::CheckedContinuation<void> continuation) {
        controller->dismiss(animated, [continuation] { continuation.resume(); });
    };
    co_await Platform::withCheckedContinuation<void>("dismiss(animated:)", start);
}

// A null containerView means the receiver's own view. The order matters: willMove and addChild
// come before the view enters the container, and didMove comes after it has been pinned and laid
// out.
void addViewController(UIViewController& receiver, std::shared_ptr<UIViewController> child, QWidget* containerView) {
    QWidget* childView = child->view();
    childView->setGeometry(receiver.view()->rect());
    child->willMove(&receiver);
    receiver.addChild(child);
    QWidget* container = containerView ? containerView : receiver.view();
    childView->setParent(container);
    childView->raise();
    // Needed after setParent, because Qt hides a widget when its parent changes.
    childView->show();
    pinToSuperview(childView);
    Platform::layoutIfNeeded(container);
    child->didMove(&receiver);
}

// Goes by the child's own parent and ignores the receiver. A null child or one without a parent is
// left alone, so calling it twice is harmless.
void removeViewController(UIViewController&, std::shared_ptr<UIViewController> child) {
    if (!child || !child->parent()) {
        return;
    }
    child->willMove(nullptr);
    // Uses viewIfLoaded so that a view is not created merely to be removed.
    if (QWidget* view = child->viewIfLoaded()) {
        // A QWidget without a parent is a window of its own, so it is hidden before being
        // detached. From then on the old parent no longer deletes it.
        view->hide();
        view->setParent(nullptr);
    }
    child->removeFromParent();
    child->didMove(nullptr);
}

// Returns without any change when next is null or equals current, so it cannot be used just to
// remove a controller. With a null current it simply adds next at the back.
void replace(UIViewController& receiver, std::shared_ptr<UIViewController> current,
             std::shared_ptr<UIViewController> next, QWidget* containerView) {
    if (!next || current == next) {
        return;
    }
    QWidget* nextView = next->view();
    nextView->setGeometry(receiver.view()->rect());
    next->willMove(&receiver);
    receiver.addChild(next);
    QWidget* container = containerView ? containerView : receiver.view();
    nextView->setParent(container);
    nextView->lower(); // behind every other subview
    nextView->show();
    pinToSuperview(nextView);
    // Next is laid out while current still covers it, so removing current reveals a finished view.
    Platform::layoutIfNeeded(container);
    if (current) {
        current->willMove(nullptr);
    }
    next->didMove(&receiver);
    if (current) {
        if (QWidget* view = current->viewIfLoaded()) {
            view->hide();
            view->setParent(nullptr);
        }
        current->removeFromParent();
        current->didMove(nullptr);
    }
}

std::shared_ptr<Platform::UIBarButtonItem> cancelBarButtonItemToDismiss(UIViewController& receiver) {
    return std::make_shared<Platform::UIBarButtonItem>(Platform::UIBarButtonItem::SystemItem::cancel, dismissing(receiver));
}

std::shared_ptr<Platform::UIBarButtonItem> closeBarButtonItemToDismiss(UIViewController& receiver) {
    return std::make_shared<Platform::UIBarButtonItem>(Lexora::L10nGlobal::close(), Platform::UIBarButtonItem::Style::plain,
                                                       dismissing(receiver));
}

void addCancelButtonAsLeftBarButtonItemToDismiss(UIViewController& receiver) {
    receiver.navigationItem().setLeftBarButtonItem(cancelBarButtonItemToDismiss(receiver));
}

void addCloseButtonAsLeftBarButtonItemToDismiss(UIViewController& receiver) {
    receiver.navigationItem().setLeftBarButtonItem(closeBarButtonItemToDismiss(receiver));
}

void cancelPressed(UIViewController& receiver) {
    receiver.dismiss(true);
}

// A navigation controller is presented as it is, without an added button. Anything else is wrapped
// in one, which supplies the bar for the close button, and its left bar item is replaced.
void presentPageSheet(UIViewController& receiver, std::shared_ptr<UIViewController> viewController, bool animated,
                      std::function<void()> completion) {
    std::shared_ptr<UIViewController> presented = std::dynamic_pointer_cast<Platform::UINavigationController>(viewController);
    if (!presented) {
        presented = Platform::UINavigationController::withRoot(viewController);
        viewController->navigationItem().setLeftBarButtonItem(closeBarButtonItemToDismiss(*viewController));
    }
    presented->setModalPresentationStyle(UIModalPresentationStyle::pageSheet);
    receiver.present(presented, animated, std::move(completion));
}

// The anchor and arrow directions are set after popOver, because popoverPresentationController()
// depends on the pop-over style chosen there.
void presentPopOver(UIViewController& receiver, std::shared_ptr<UIViewController> viewController, bool force,
                    Platform::UIPopoverArrowDirection directions, std::shared_ptr<Platform::UIBarButtonItem> sender,
                    bool animated, std::function<void()> completion) {
    popOver(receiver, viewController, force, animated, std::move(completion));
    if (auto popover = viewController->popoverPresentationController()) {
        popover->setBarButtonItem(std::move(sender));
        popover->setPermittedArrowDirections(directions);
    }
}

void presentPopOver(UIViewController& receiver, std::shared_ptr<UIViewController> viewController, bool force,
                    Platform::UIPopoverArrowDirection directions, QWidget* source, bool animated,
                    std::function<void()> completion) {
    popOver(receiver, viewController, force, animated, std::move(completion));
    if (auto popover = viewController->popoverPresentationController()) {
        popover->setSourceView(source);
        popover->setPermittedArrowDirections(directions);
    }
}

// Does not load the view: an unloaded one counts as not visible. QWidget::window() returns the
// widget itself when it has no parent, so its result needs no null check.
bool visibleOnScreen(const UIViewController& controller) {
    const QWidget* view = controller.viewIfLoaded();
    return view && view->window()->isVisible();
}

Platform::UIEdgeInsets safeAreaInsets(UIViewController& controller) {
    return Platform::safeAreaInsets(controller.view());
}

// Walks up the parents until one is leaving. A child that is not itself being dismissed still
// gives true when the navigation controller around it is.
bool isHierarchyBeingDismissed(const UIViewController& controller) {
    if (controller.isBeingDismissed() || controller.isMovingFromParent()) {
        return true;
    }
    const auto parent = controller.parent();
    return parent && isHierarchyBeingDismissed(*parent);
}

} // namespace Fundrel
