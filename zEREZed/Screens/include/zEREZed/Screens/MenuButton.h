#pragma once

#include <Platform/UI/UIButton.h>

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <optional>

namespace zEREZed {

/// A button of the reader's menus with an image and a title colour for its normal and its
/// selected state (a missing image leaves that state without one).
class MenuButton final : public Platform::UIButton {
public:
    explicit MenuButton(QRectF frame, QWidget* parent = nullptr);

    std::optional<Platform::Image> normalImage;
    std::optional<Platform::Image> selectedImage;
    QColor normalTitleColour{Qt::black};
    QColor selectedTitleColour{Qt::black};
    /// Extra styling per state (the menus' title previews).
    std::function<void(MenuButton&, bool selected)> styleForState;

    /// Selects or deselects and shows the state's image and colours.
    void setSelectedState(bool selected);
    /// Runs `action` on touch up inside.
    void onTap(std::function<void(MenuButton&)> action);

private:
    struct Target;
    std::shared_ptr<Target> m_target;
};

} // namespace zEREZed
