/*
 * A button that swaps its icon and tint with its selected state and passes taps to a callback that
 * receives the button itself.
 */
#include <zEREZed/Screens/MenuButton.h>

#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIView.h>

namespace zEREZed {

struct MenuButton::Target final : Platform::UIControlTarget {
    explicit Target(std::function<void(MenuButton&)> action) : action(std::move(action)) {}
    // The cast holds because onTap() adds this target to a MenuButton only.
    void invoke(Platform::UIControl& sender) override { action(static_cast<MenuButton&>(sender)); }
    std::function<void(MenuButton&)> action;
};

MenuButton::MenuButton(QRectF frame, QWidget* parent) : Platform::UIButton({}, parent) {
    Platform::setFrame(this, frame);
}

void MenuButton::setSelectedState(bool selected) {
    setSelected(selected);
    const std::optional<Platform::Image>& image = selected ? selectedImage : normalImage;
    // The icons are already in their colours: drawn as they are.
    setImage(image.value_or(Platform::Image()), false);
    Platform::setTintColor(this, selected ? selectedTitleColour : normalTitleColour);
    // Runs after the image and tint are set, so the hook can override both.
    if (styleForState) {
        styleForState(*this, selected);
    }
    update();
}

// The button keeps the target in m_target; a second call replaces that reference.
void MenuButton::onTap(std::function<void(MenuButton&)> action) {
    m_target = std::make_shared<Target>(std::move(action));
    addTarget(m_target, Platform::UIControlEvents::touchUpInside);
}

} // namespace zEREZed
