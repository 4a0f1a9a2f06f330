#include <Platform/UI/UIImageView.h>

#include "ViewExtras.h"

#include <QPainter>

namespace Platform {

namespace {
const char* const tintProperty = "_platformTintColor";
}

UIImageView::UIImageView(Image image, QWidget* parent) : QWidget(parent), m_image(std::move(image)) {}

void UIImageView::setImage(Image image) {
    m_image = std::move(image);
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

QSize UIImageView::sizeHint() const {
    return m_image.isNull() ? QSize() : m_image.size().toSize();
}

QRectF UIImageView::imageRect() const {
    const QRectF bounds(rect());
    const QSizeF size = m_image.size();
    if (size.isEmpty()) {
        return bounds;
    }
    switch (m_contentMode) {
    case UIViewContentMode::scaleToFill:
        return bounds;
    case UIViewContentMode::scaleAspectFit:
    case UIViewContentMode::scaleAspectFill: {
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
    QImage pixels = m_image.image();
    if (m_renderingMode == UIImageRenderingMode::alwaysTemplate) {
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
    painter.drawImage(imageRect(), pixels);
}

QColor tintColor(const QWidget* view) {
    for (const QWidget* at = view; at; at = at->parentWidget()) {
        const QVariant value = at->property(tintProperty);
        if (value.isValid()) {
            return value.value<QColor>();
        }
        if (at->isWindow()) {
            break;
        }
    }
    return QColor(0, 122, 255);
}

void setTintColor(QWidget* view, std::optional<QColor> color) {
    view->setProperty(tintProperty, color ? QVariant(*color) : QVariant());
    view->update();
    for (QWidget* child : view->findChildren<QWidget*>()) {
        child->update();
    }
}

} // namespace Platform
