#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace Platform {

/// The platform's blur styles that the screens use, with their raw values.
enum class UIBlurEffectStyle {
    systemThinMaterial = 7,
    systemMaterial = 8,
    systemThickMaterial = 9,
    systemThinMaterialLight = 12,
    systemMaterialLight = 13,
    systemThickMaterialLight = 14,
    systemThinMaterialDark = 17,
    systemMaterialDark = 18,
    systemThickMaterialDark = 19,
};

/// A blur effect of a style.
struct UIBlurEffect {
    UIBlurEffectStyle style = UIBlurEffectStyle::systemMaterial;
    bool operator==(const UIBlurEffect&) const = default;
};

/// The translucent fill that stands for a blur style (widgets cannot blur what lies behind
/// them): light materials are whitish, dark ones blackish, thicker ones more opaque. The
/// styles without a light or dark variant follow the application palette's darkness.
QColor materialFill(UIBlurEffectStyle style);

/// A view that shows its effect (none: nothing) behind its subviews. Main thread only.
class UIVisualEffectView : public QWidget {
public:
    explicit UIVisualEffectView(std::optional<UIBlurEffect> effect = std::nullopt, QWidget* parent = nullptr);

    const std::optional<UIBlurEffect>& effect() const { return m_effect; }
    void setEffect(std::optional<UIBlurEffect> effect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<UIBlurEffect> m_effect;
};

} // namespace Platform
