#pragma once

#include <Platform/UI/AssociatedObjects.h>
#include <Platform/UI/UIButton.h>

#include <functional>
#include <memory>

namespace Platform::detail {

/// Runs `action` on a tap of `button`. A control holds its targets weakly: the button keeps
/// this one alive as an associated object, so the action lives exactly as long as the button.
inline void runOnTap(UIButton& button, std::function<void()> action) {
    struct Target : UIControlTarget {
        std::function<void()> action;
        void invoke(UIControl&) override { action(); }
    };
    auto target = std::make_shared<Target>();
    target->action = std::move(action);
    button.addTarget(target, UIControlEvents::primaryActionTriggered);
    associatedObjects(&button).set(&button, std::move(target));
}

} // namespace Platform::detail
