#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

/// The style of the status bar a screen asks for. There is no status bar on the desktop:
/// the answer is kept for the screens that give it and the code that asks.
enum class UIStatusBarStyle {
    default_ = 0,
    lightContent = 1,
    darkContent = 3,
};

/// The orientations a screen allows, as a bit mask.
enum class UIInterfaceOrientationMask : std::uint32_t {
    portrait = 1u << 1,
    portraitUpsideDown = 1u << 2,
    landscapeRight = 1u << 3,
    landscapeLeft = 1u << 4,
    landscape = landscapeLeft | landscapeRight,
    all = portrait | portraitUpsideDown | landscapeLeft | landscapeRight,
    allButUpsideDown = portrait | landscapeLeft | landscapeRight,
};

constexpr UIInterfaceOrientationMask operator|(UIInterfaceOrientationMask a, UIInterfaceOrientationMask b) {
    return UIInterfaceOrientationMask(std::uint32_t(a) | std::uint32_t(b));
}

constexpr UIInterfaceOrientationMask operator&(UIInterfaceOrientationMask a, UIInterfaceOrientationMask b) {
    return UIInterfaceOrientationMask(std::uint32_t(a) & std::uint32_t(b));
}

/// Answers that replace a controller class's own for every instance in the process, the way
/// a module's extension of a platform class overrides them. A member left empty keeps the
/// class's own answer; a subclass that overrides the answer still gives its own.
template <class Controller>
struct ControllerAnswers {
    std::function<UIStatusBarStyle(const Controller&)> preferredStatusBarStyle;
    std::function<UIInterfaceOrientationMask(const Controller&)> supportedInterfaceOrientations;
    std::function<bool(const Controller&)> shouldAutorotate;
};

} // namespace Platform
