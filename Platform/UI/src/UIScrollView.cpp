#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace Platform {

namespace {
const char offsetProperty = 0;
}

UIScrollView::UIScrollView(QWidget* parent) : QWidget(parent), m_content(new QWidget(this)) {
    m_content->setObjectName("UIScrollViewContent");
}

void UIScrollView::setContentSize(QSizeF size) {
    m_contentSize = size;
    m_content->resize(size.toSize().expandedTo(this->size()));
    placeContentView();
    layoutContent();
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    m_contentInset = inset;
    layoutContent();
}

void UIScrollView::applyOffset(QPointF offset) {
    // Inside an animation block the offset moves there over the animation.
    QPointer<UIScrollView> guard = this;
    detail::recordAnimatableRect(this, &offsetProperty, QRectF(m_contentOffset, QSizeF(1, 1)),
                                 QRectF(offset, QSizeF(1, 1)), [guard](QRectF at) {
                                     if (guard) {
                                         guard->applyOffset(at.topLeft());
                                     }
                                 });
    m_contentOffset = offset;
    placeContentView();
    layoutContent();
    if (didScroll) {
        auto call = didScroll;
        call(*this);
    }
}

bool UIScrollView::isHorizontallyMirrored() const {
    return layer(const_cast<UIScrollView*>(this)).transform().m11() < 0;
}

void UIScrollView::placeContentView() {
    if (isHorizontallyMirrored()) {
        // Content x runs from the right: the viewport shows [offset, offset + width] flipped.
        const double contentWidth = std::max<double>(m_content->width(), width());
        m_content->move(int(std::lround(-(contentWidth - width() - m_contentOffset.x()))),
                        int(std::lround(-m_contentOffset.y())));
    } else {
        m_content->move(-m_contentOffset.toPoint());
    }
}

QPointF UIScrollView::contentPoint(QPointF pointInView) const {
    const double x = isHorizontallyMirrored() ? width() - pointInView.x() : pointInView.x();
    return QPointF(x, pointInView.y()) + m_contentOffset;
}

void UIScrollView::setContentOffset(QPointF offset, bool animated) {
    if (!animated) {
        applyOffset(offset);
        return;
    }
    animate(0.3, [&] { applyOffset(offset); });
}

QPointF UIScrollView::clamped(QPointF offset) const {
    const double minX = -m_contentInset.left;
    const double minY = -m_contentInset.top;
    const double maxX = std::max(minX, m_contentSize.width() + m_contentInset.right - width());
    const double maxY = std::max(minY, m_contentSize.height() + m_contentInset.bottom - height());
    return QPointF(std::clamp(offset.x(), minX, maxX), std::clamp(offset.y(), minY, maxY));
}

void UIScrollView::setZoomScale(double scale) {
    m_zoomScale = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
    layoutContent();
}

void UIScrollView::setZoomScaleRange(double minimum, double maximum) {
    m_minimumZoomScale = minimum;
    m_maximumZoomScale = std::max(minimum, maximum);
    const bool zoomable = m_maximumZoomScale > m_minimumZoomScale;
    if (zoomable && !m_pinch) {
        m_pinch = new UIPinchGestureRecognizer([this](UIGestureRecognizer& recognizer) {
            const auto state = recognizer.state();
            m_zooming = state == UIGestureRecognizer::State::began || state == UIGestureRecognizer::State::changed;
            if (m_zooming) {
                setZoomScale(m_zoomScale * m_pinch->scale);
                m_pinch->scale = 1;
            }
        });
        addGestureRecognizer(this, m_pinch);
    } else if (!zoomable && m_pinch) {
        removeGestureRecognizer(this, m_pinch);
        m_pinch = nullptr;
        m_zooming = false;
    }
    setZoomScale(m_zoomScale);
}

void UIScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_content->resize(m_contentSize.toSize().expandedTo(size()));
    placeContentView();
    layoutContent();
}

void UIScrollView::wheelEvent(QWheelEvent* event) {
    if (!m_scrollEnabled) {
        event->ignore();
        return;
    }
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta() / 8 * 3) : QPointF(event->pixelDelta());
    if (isHorizontallyMirrored()) {
        delta.setX(-delta.x());
    }
    applyOffset(clamped(m_contentOffset - delta));
}

void UIScrollView::mousePressEvent(QMouseEvent* event) {
    if (!m_scrollEnabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    m_pressPoint = event->position();
    m_pressOffset = m_contentOffset;
}

void UIScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_pressPoint;
    if (!m_dragging && std::hypot(delta.x(), delta.y()) > 10) {
        m_dragging = true;
    }
    if (m_dragging) {
        const QPointF along(isHorizontallyMirrored() ? -delta.x() : delta.x(), delta.y());
        applyOffset(clamped(m_pressOffset - along));
    }
}

void UIScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_tracking = false;
    const bool dragged = std::exchange(m_dragging, false);
    if (dragged && m_paging && width() > 0 && height() > 0) {
        // The nearest whole page, moved to with an animation.
        const QPointF page(std::round(m_contentOffset.x() / width()) * width(),
                           std::round(m_contentOffset.y() / height()) * height());
        m_decelerating = true;
        QPointer<UIScrollView> guard = this;
        animate(0.25, 0, UIViewAnimationOptions::curveEaseOut, [this, page] { setContentOffset(clamped(page)); },
                [guard](bool) {
                    if (guard) {
                        guard->m_decelerating = false;
                    }
                });
    }
}

} // namespace Platform
