/*
 * Shows an arrow image that can be tapped, optionally on a blurred background that changes while
 * the pointer is over it. The image is turned once during setup, while scaling is done later by
 * changing the edge insets of the image and the background. Those insets depend on the view's
 * size, so they are computed again on each resize as well as on each change of scale.
 */
#include <Utilities/ScrollControlIndicator.h>

#include <Fundrel/LayoutPinning.h>
#include <Fundrel/ViewStyling.h>

#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIView.h>

#include <QPointer>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace Utilities {

using Platform::UIGestureRecognizer;

ScrollControlIndicator::ScrollControlIndicator(Platform::Image image, Orientation orientation, ControlBackground background,
                                               Platform::UIEdgeInsets insets, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_background(background), m_onTap(std::move(onTap)),
      m_backgroundBlurEffectStyle(idleBlurEffectStyle) {
    setUpViews(image, insets);
}

// Gives the angle in radians for an image that points right when unturned. With y growing downward
// a positive angle turns clockwise, so a quarter turn of plus pi / 2 points down.
double ScrollControlIndicator::rotation() const {
    switch (m_orientation) {
    case Orientation::pointingRight: return 0;
    case Orientation::pointingLeft: return std::numbers::pi;
    case Orientation::pointingUp: return -std::numbers::pi / 2;
    case Orientation::pointingDown: return std::numbers::pi / 2;
    }
    return 0;
}

void ScrollControlIndicator::setUpViews(const Platform::Image& image, Platform::UIEdgeInsets insets) {
    if (m_background.isMaterial) {
        m_blurEffectView = new Platform::UIVisualEffectView(Platform::UIBlurEffect{m_backgroundBlurEffectStyle}, this);
        Platform::setTranslatesAutoresizingMaskIntoConstraints(m_blurEffectView, false);
        m_blurEdges = Fundrel::pinEdgesToSuperview(m_blurEffectView);
        if (const double radius = m_background.cornerRadius; radius != 0) {
            QPointer<ScrollControlIndicator> self(this);
            // The radius is a function, so that it follows the current scale: 10 at scale 0.5
            // gives 5. The plain radius is used once the indicator is gone.
            Fundrel::roundCorners(m_blurEffectView, Platform::UIRectCorner::allCorners,
                                  [self, radius] { return self ? radius * self->m_scale : radius; });
        }
    }
    // Only a quarter turn of some views is drawn by the view layer: the image itself is
    // turned, which draws the same arrow.
    const QImage turned = image.image().transformed(QTransform().rotateRadians(rotation()), Qt::SmoothTransformation);
    m_imageView = new Platform::UIImageView(image.withPixels(turned), this);
    m_imageView->setRenderingMode(Platform::UIImageRenderingMode::alwaysTemplate);
    Platform::setTintColor(m_imageView, QColor(Qt::white));
    m_imageView->setContentMode(Platform::UIViewContentMode::scaleAspectFit);
    m_insets = insets;
    // The edges and the unscaled insets are both kept: applyScale always starts from the original
    // insets, so repeated scaling does not add up.
    m_imageEdges = Fundrel::pinEdgesToSuperview(m_imageView, insets);

    QPointer<ScrollControlIndicator> self(this);
    Platform::addGestureRecognizer(this, new Platform::UITapGestureRecognizer([self](UIGestureRecognizer& tap) {
        if (self && tap.state() == UIGestureRecognizer::State::ended)
            self->handleTap();
    }));
    Platform::addGestureRecognizer(this, new Platform::UIHoverGestureRecognizer([self](UIGestureRecognizer& hover) {
        if (self)
            self->didHover(hover.location(self), hover.state() == UIGestureRecognizer::State::ended ||
                                                     hover.state() == UIGestureRecognizer::State::cancelled);
    }));
}

void ScrollControlIndicator::setTintColor(const QColor& color) {
    Platform::setTintColor(this, color);
    // The image view was given a tint of its own during setup, so it has to be set here as well.
    Platform::setTintColor(m_imageView, color);
}

// Negative, infinite and NaN scales are ignored, and an unchanged scale skips the layout. Zero is
// accepted and shrinks the content to the centre.
void ScrollControlIndicator::setScale(double scale) {
    if (!std::isfinite(scale) || scale < 0 || scale == m_scale)
        return;
    m_scale = scale;
    applyScale();
}

void ScrollControlIndicator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyScale();
}

void ScrollControlIndicator::applyScale() {
    // Only a few transforms are drawn by the view layer: the scale is drawn by moving the
    // edges of the image and the background toward the centre.
    const double halfWidth = width() / 2.0, halfHeight = height() / 2.0;
    // Scales the distance from the centre to each edge. In a view 35 wide with an inset of 5,
    // scale 0.5 gives 17.5 - 12.5 * 0.5 = 11.25 on both sides, so an image 25 wide becomes 12.5
    // wide.
    const auto scaled = [this, halfWidth, halfHeight](const Platform::UIEdgeInsets& margins) {
        return Platform::UIEdgeInsets{halfHeight - (halfHeight - margins.top) * m_scale,
                                      halfWidth - (halfWidth - margins.left) * m_scale,
                                      halfHeight - (halfHeight - margins.bottom) * m_scale,
                                      halfWidth - (halfWidth - margins.right) * m_scale};
    };
    if (m_imageEdges)
        m_imageEdges->update(scaled(m_insets));
    if (m_blurEdges)
        m_blurEdges->update(scaled({}));
    Platform::layoutIfNeeded(this);
}

// Without a blurred background there is nothing to highlight, and the hover state is left as it
// was. The point (0, 0) counts as no pointer, like the end of the hover.
void ScrollControlIndicator::didHover(QPointF location, bool ended) {
    if (!m_blurEffectView)
        return;
    m_isInHoverState = !ended && location != QPointF(0, 0);
    m_backgroundBlurEffectStyle = m_isInHoverState ? onHoverBlurEffectStyle : idleBlurEffectStyle;
    m_blurEffectView->setEffect(Platform::UIBlurEffect{m_backgroundBlurEffectStyle});
}

void ScrollControlIndicator::handleTap() {
    if (m_onTap) {
        // The action may delete this indicator, and its stored function with it. The local copy
        // keeps the function alive until it returns.
        const auto tap = m_onTap;
        tap();
    }
}

} // namespace Utilities
