// Presenting a controller as a bottom sheet, or in the form that suits the device.
#include <Fundrel/ActionSheetTransition.h>

#include <Fundrel/Controls.h>
#include <Fundrel/PresentationHelpers.h>

namespace Fundrel {

using namespace ActionSheet;
using Platform::UIViewController;

namespace {

// Reuses the current sheet transition when there is one, because it holds the cover and the
// constraints that the hide animation moves.
Animator dismissalAnimator(const CustomTransitionHandler::DismissContext& context) {
    if (auto sheet = std::dynamic_pointer_cast<ActionSheetTransition>(context.currentTransition)) {
        sheet->setMode(ActionSheetTransition::Mode::hide);
        return sheet;
    }
    // A fresh transition has no cover and no bottom constraint, so its dismissal moves nothing but
    // still ends the appearance calls and completes the context.
    return ActionSheetTransition::make(ActionSheetTransition::Mode::hide, Dim{0.4}, FullWidth{}, FixedRatio{0.5},
                                       Platform::UIEdgeInsets{8, 8, 8, 8});
}

} // namespace

void presentActionSheet(UIViewController& receiver, std::shared_ptr<UIViewController> viewController, Width width,
                        Height height, BackgroundMode backgroundMode, bool animated, std::function<void()> completion) {
    // The closure keeps its own copies of the mode, width and height, so each presentation builds
    // a new transition from the same settings.
    auto handler = std::make_shared<CustomTransitionHandler>(
        [backgroundMode, width, height](const CustomTransitionHandler::PresentationContext&) -> Animator {
            return ActionSheetTransition::make(ActionSheetTransition::Mode::reveal, backgroundMode, width, height,
                                               Platform::UIEdgeInsets{});
        },
        &dismissalAnimator);
    // The handler has to be in place before present, which looks it up to find the animator.
    setCustomTransitionHandler(*viewController, std::move(handler));
    receiver.present(viewController, animated, std::move(completion));
}

// Chooses by device and sender: a fixed-height sheet off the pad, a page sheet on a pad without a
// sender, and a popover on a pad with one.
void presentContextualSheet(UIViewController& receiver, std::shared_ptr<UIViewController> viewController,
                            std::shared_ptr<Platform::UIBarButtonItem> sender, bool animated,
                            std::function<void()> completion) {
    if (!isPad()) {
        presentActionSheet(receiver, std::move(viewController), FullWidth{}, defaultFixedHeight, defaultDim, animated,
                           std::move(completion));
        return;
    }
    if (!sender) {
        presentPageSheet(receiver, std::move(viewController), animated, std::move(completion));
        return;
    }
    // The style must be set before present, since it decides which presentation controller is
    // created.
    viewController->setModalPresentationStyle(Platform::UIModalPresentationStyle::popover);
    viewController->setModalTransitionStyle(Platform::UIModalTransitionStyle::crossDissolve);
    // The controller is copied here instead of moved, because the popover setup below still needs
    // it.
    receiver.present(viewController, animated, std::move(completion));
    if (auto popover = viewController->popoverPresentationController()) {
        popover->setBarButtonItem(std::move(sender));
        popover->setPermittedArrowDirections(Platform::UIPopoverArrowDirection::unknown);
    }
}

} // namespace Fundrel
