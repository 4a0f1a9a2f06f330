#pragma once

#include <Fundrel/LayoutPinning.h>

#include <Platform/Image.h>
#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIImageView.h>
#include <Platform/UI/UIVisualEffectView.h>

#include <QWidget>

#include <functional>
#include <optional>

namespace Utilities {

/// What lies behind a scroll control: a blurred material with a corner radius, or nothing.
struct ControlBackground {
    static ControlBackground material(double cornerRadius) { return {true, cornerRadius}; }
    static ControlBackground clear() { return {false, 0}; }
    bool isMaterial = false;
    double cornerRadius = 0;
};

/// The small arrow of the scroll controls: one template image (taken as pointing right)
/// turned to point one of four ways, optionally on a blurred material whose style changes
/// while the pointer is over it; a tap runs `onTap`. Main thread only.
class ScrollControlIndicator : public QWidget {
public:
    enum class Orientation { pointingDown = 0, pointingLeft = 1, pointingRight = 2, pointingUp = 3 };

    ScrollControlIndicator(Platform::Image image, Orientation orientation, ControlBackground background,
                           Platform::UIEdgeInsets insets, std::function<void()> onTap, QWidget* parent = nullptr);

    Orientation orientation() const { return m_orientation; }
    /// The turn of the arrow in radians (right: 0, left: pi, up: -pi/2, down: +pi/2).
    double rotation() const;
    bool isInHoverState() const { return m_isInHoverState; }
    Platform::UIBlurEffectStyle backgroundBlurEffectStyle() const { return m_backgroundBlurEffectStyle; }
    Platform::UIVisualEffectView* blurEffectView() const { return m_blurEffectView; }
    Platform::UIImageView* imageView() const { return m_imageView; }

    Platform::UIBlurEffectStyle onHoverBlurEffectStyle = Platform::UIBlurEffectStyle::systemThinMaterialDark;
    Platform::UIBlurEffectStyle idleBlurEffectStyle = Platform::UIBlurEffectStyle::systemThickMaterialDark;

    void setTintColor(const QColor& color);

    /// The indicator drawn scaled by `scale` about its centre, as a scale transform of its
    /// layer would draw it (its frame and its tap area stay).
    double scale() const { return m_scale; }
    void setScale(double scale);

    /// The hover recognizer's report: `location` (0, 0), or a hover that ended, means the
    /// pointer has left.
    void didHover(QPointF location, bool ended);
    void handleTap();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpViews(const Platform::Image& image, Platform::UIEdgeInsets insets);
    void applyScale();

    Orientation m_orientation;
    ControlBackground m_background;
    std::function<void()> m_onTap;
    Platform::UIBlurEffectStyle m_backgroundBlurEffectStyle = Platform::UIBlurEffectStyle::systemThickMaterialDark;
    Platform::UIVisualEffectView* m_blurEffectView = nullptr;
    Platform::UIImageView* m_imageView = nullptr;
    bool m_isInHoverState = false;
    Platform::UIEdgeInsets m_insets;
    double m_scale = 1;
    std::optional<Fundrel::AnchorConstraints> m_imageEdges;
    std::optional<Fundrel::AnchorConstraints> m_blurEdges;
};

} // namespace Utilities
