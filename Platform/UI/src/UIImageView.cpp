/*
 * Draws an image in a widget, placed by content mode and optionally tinted. Setters store a value
 * and ask for a repaint; painting then takes the target rectangle from imageRect, renders symbols
 * afresh through symbolPixels, and fills templates with the tint colour. That colour is a dynamic
 * property looked up along the parent chain, so setting it on one widget also affects descendants
 * without a colour of their own.
 */
#include <Platform/UI/UIImageView.h>

#include "ViewExtras.h"

#include <QPainter>

#include <cmath>

namespace Platform {

namespace {
const char* const tintProperty = "_platformTintColor";
}

UIImageView::UIImageView(Image image, QWidget* parent) : QWidget(parent), m_image(std::move(image)) {}

void UIImageView::setImage(Image image) {
    m_image = std::move(image);
    // The size hint depends on the image, so layouts must be told. Rendering and content mode
    // leave the hint alone and need only a repaint.
    updateGeometry();
    update();
}

void UIImageView::setRenderingMode(UIImageRenderingMode mode) {
    m_renderingMode = mode;
    update();
}

void UIImageView::setContentMode(UIViewContentMode mode) {
    m_contentMode = mode;
    update();
}

void UIImageView::setPreferredSymbolConfiguration(std::optional<UIImageSymbolConfiguration> configuration) {
    m_symbolConfiguration = std::move(configuration);
    updateGeometry();
    update();
}

bool UIImageView::drawsAsTemplate() const {
    const UIImageRenderingMode mode =
        m_renderingMode != UIImageRenderingMode::automatic ? m_renderingMode : m_image.renderingMode();
    return mode == UIImageRenderingMode::alwaysTemplate;
}

QSizeF UIImageView::imageSize() const {
    if (m_image.isSymbolImage() && m_symbolConfiguration) {
        return symbolSize(m_image.size(), *m_symbolConfiguration);
    }
    return m_image.size();
}

QSize UIImageView::sizeHint() const {
    if (m_image.isNull()) {
        // An invalid size tells Qt layouts that there is no preferred size.
        return QSize();
    }
    return imageSize().toSize();
}

QRectF UIImageView::imageRect() const {
    const QRectF bounds(rect());
    const QSizeF size = imageSize();
    if (size.isEmpty()) {
        return bounds;
    }
    switch (m_contentMode) {
    case UIViewContentMode::scaleToFill:
        return bounds;
    case UIViewContentMode::scaleAspectFit:
    case UIViewContentMode::scaleAspectFill: {
        // A 100 by 50 image in 200 by 200 bounds becomes 200 by 100 at y 50 when fitted, and 400
        // by 200 at x -100 when filling.
        const QSizeF scaled = size.scaled(bounds.size(), m_contentMode == UIViewContentMode::scaleAspectFit
                                                             ? Qt::KeepAspectRatio
                                                             : Qt::KeepAspectRatioByExpanding);
        QRectF rect(QPointF(), scaled);
        rect.moveCenter(bounds.center());
        return rect;
    }
    case UIViewContentMode::center: {
        QRectF rect(QPointF(), size);
        rect.moveCenter(bounds.center());
        return rect;
    }
    }
    return bounds;
}

void UIImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_contentMode == UIViewContentMode::scaleAspectFill) {
        painter.setClipRect(rect());
    }
    const QRectF target = imageRect();
    QImage pixels = m_image.image();
    if (m_image.isSymbolImage() && m_symbolConfiguration) {
        // Drawn afresh at the size it takes on screen, in the configuration's weight.
        const double ratio = devicePixelRatioF();
        // Renders in device pixels to stay sharp: 24 units at a ratio of 2 give 48. The minimum of
        // 1 avoids an empty image for very small targets.
        const QSize pixelSize(std::max(1, int(std::lround(target.width() * ratio))),
                              std::max(1, int(std::lround(target.height() * ratio))));
        pixels = symbolPixels(m_image, pixelSize, m_symbolConfiguration->weight);
    }
    if (drawsAsTemplate()) {
        // The template's shape (its alpha) filled with the tint colour.
        QImage tinted(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter fill(&tinted);
        fill.drawImage(0, 0, pixels);
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        fill.fillRect(tinted.rect(), tintColor(this));
        fill.end();
        pixels = tinted;
    }
    painter.drawImage(target, pixels);
}

QColor tintColor(const QWidget* view) {
    for (const QWidget* at = view; at; at = at->parentWidget()) {
        const QVariant value = at->property(tintProperty);
        if (value.isValid()) {
            return value.value<QColor>();
        }
        // The window itself is still consulted, but the search stops there, so a dialog does not
        // take the tint of its parent window.
        if (at->isWindow()) {
            break;
        }
    }
    return QColor(0, 122, 255);
}

void setTintColor(QWidget* view, std::optional<QColor> color) {
    // An empty colour stores an invalid QVariant, which removes the dynamic property, so the
    // widget inherits from its ancestors again.
    view->setProperty(tintProperty, color ? QVariant(*color) : QVariant());
    view->update();
    // The search covers all levels of descendants, since any of them may inherit this colour.
    for (QWidget* child : view->findChildren<QWidget*>()) {
        child->update();
    }
}

} // namespace Platform
