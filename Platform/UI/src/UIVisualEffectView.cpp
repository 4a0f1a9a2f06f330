/*
 * Paints a widget as one flat translucent colour chosen by its effect's style; nothing behind it
 * is blurred here. materialFill() maps the style to a near-black or near-white fill at 60, 75 or
 * 90 percent opacity. paintEvent() asks for it at each paint, so styles without a fixed light or
 * dark variant follow the current palette.
 */
#include <Platform/UI/UIVisualEffectView.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace Platform {

namespace {

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool applicationIsDark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor fill(bool dark, double opacity) {
    QColor color = dark ? QColor(28, 28, 30) : QColor(248, 248, 250);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

QColor materialFill(UIBlurEffectStyle style) {
    switch (style) {
    case UIBlurEffectStyle::systemThinMaterial: return fill(applicationIsDark(), 0.6);
    case UIBlurEffectStyle::systemMaterial: return fill(applicationIsDark(), 0.75);
    case UIBlurEffectStyle::systemThickMaterial: return fill(applicationIsDark(), 0.9);
    case UIBlurEffectStyle::systemThinMaterialLight: return fill(false, 0.6);
    case UIBlurEffectStyle::systemMaterialLight: return fill(false, 0.75);
    case UIBlurEffectStyle::systemThickMaterialLight: return fill(false, 0.9);
    case UIBlurEffectStyle::systemThinMaterialDark: return fill(true, 0.6);
    case UIBlurEffectStyle::systemMaterialDark: return fill(true, 0.75);
    case UIBlurEffectStyle::systemThickMaterialDark: return fill(true, 0.9);
    }
    // Reached only by a value outside the styles listed above.
    return fill(false, 0.75);
}

UIVisualEffectView::UIVisualEffectView(std::optional<UIBlurEffect> effect, QWidget* parent)
    : QWidget(parent), m_effect(std::move(effect)) {}

void UIVisualEffectView::setEffect(std::optional<UIBlurEffect> effect) {
    m_effect = std::move(effect);
    update();
}

void UIVisualEffectView::paintEvent(QPaintEvent*) {
    if (!m_effect)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), materialFill(m_effect->style));
}

} // namespace Platform
