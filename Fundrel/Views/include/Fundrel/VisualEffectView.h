#pragma once

#include <Platform/Views/View.h>

#include <memory>
#include <optional>

namespace Fundrel {

/// A blur or vibrancy effect of the platform's visual-effect view.
struct UIVisualEffect {
    enum class Kind { blur, vibrancy };
    Kind kind = Kind::blur;
    Platform::Views::Material material = Platform::Views::Material::regular;
    bool operator==(const UIVisualEffect&) const = default;
};

/// The hosted view: shows its effect (none: nothing) behind its content.
class UIVisualEffectView {
public:
    const std::optional<UIVisualEffect>& effect() const { return m_effect; }
    void setEffect(std::optional<UIVisualEffect> effect) { m_effect = std::move(effect); }

private:
    std::optional<UIVisualEffect> m_effect;
};

/// Puts a visual-effect view into a view tree: made with an effect, it hosts a
/// `UIVisualEffectView` that starts without one and takes the value's effect on each update.
struct VisualEffectView {
    std::optional<UIVisualEffect> effect;

    explicit VisualEffectView(std::optional<UIVisualEffect> effect) : effect(std::move(effect)) {}

    std::unique_ptr<UIVisualEffectView> makeUIView() const { return std::make_unique<UIVisualEffectView>(); }
    void updateUIView(UIVisualEffectView& view) const { view.setEffect(effect); }
    /// How the hosted view draws in a view tree: its material as a translucent fill, or
    /// nothing without an effect.
    Platform::Views::View view() const;
};

} // namespace Fundrel
