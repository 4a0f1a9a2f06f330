/*
 * Scrolls a content widget by moving it inside this view, with drags, wheel, paging, bouncing and
 * pinch zoom. Changes of offset pass through applyOffset, which stores the value, moves the
 * content and informs didScroll and the observers. It does not limit the offset: callers use
 * clamped or rubberBanded first where they need bounds. A view flipped by its layer's transform
 * keeps logical offsets, and the input handlers and placeContentView convert the x direction.
 */
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIViewAnimation.h>

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Platform {

namespace {

// Its address, not its value, identifies the offset to recordAnimatableRect.
const char offsetProperty = 0;

/// Calls the observers alive at the start (an observer may end observations, its own too).
template <typename Function, typename... Arguments>
void notify(std::vector<std::weak_ptr<Function>>& observers, const Arguments&... arguments) {
    std::erase_if(observers, [](const auto& observer) { return observer.expired(); });
    // Observers may register others while being called, which could reallocate the member vector.
    // The copy is walked instead, and lock keeps a callback alive even if it drops its own token.
    const auto alive = observers;
    for (const auto& observer : alive) {
        if (const auto change = observer.lock()) {
            (*change)(arguments...);
        }
    }
}

/// How far a drag of `over` points past an edge moves the content: the platform's
/// resistance, ever slower and never beyond the view's `extent`.
double rubberBand(double over, double extent) {
    if (!(extent > 0)) {
        return 0;
    }
    // With an extent of 400, dragging 100 past the edge moves the content about 48, and dragging
    // 400 moves it about 142.
    const double along = (1 - 1 / (std::abs(over) * 0.55 / extent + 1)) * extent;
    return over < 0 ? -along : along;
}

} // namespace

UIScrollView::UIScrollView(QWidget* parent) : QWidget(parent), m_content(new QWidget(this)) {
    m_content->setObjectName("UIScrollViewContent");
}

void UIScrollView::setContentSize(QSizeF size) {
    const QSizeF old = std::exchange(m_contentSize, size);
    // The content widget is at least as large as the view, so a 100 by 900 content in a 300 by 500
    // view gets a widget of 300 by 900.
    m_content->resize(size.toSize().expandedTo(this->size()));
    placeContentView();
    layoutContent();
    notify(m_sizeObservers, size, old);
}

// The returned token owns the callback and the view keeps a weak reference, so the observation
// lasts as long as the caller holds the token. The current offset is not reported on registration.
std::shared_ptr<void> UIScrollView::observeContentOffset(std::function<void(QPointF)> change) {
    auto observer = std::make_shared<std::function<void(QPointF)>>(std::move(change));
    m_offsetObservers.push_back(observer);
    return observer;
}

std::shared_ptr<void> UIScrollView::observeContentSize(std::function<void(QSizeF, QSizeF)> change) {
    auto observer = std::make_shared<std::function<void(QSizeF, QSizeF)>>(std::move(change));
    m_sizeObservers.push_back(observer);
    return observer;
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    m_contentInset = inset;
    layoutContent();
}

void UIScrollView::applyOffset(QPointF offset) {
    // Inside an animation block the offset moves there over the animation.
    QPointer<UIScrollView> guard = this;
    // The animation call takes rectangles, so the offset travels as the top left corner of a 1 by
    // 1 rectangle.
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
        // Called through a copy, so the handler may replace didScroll while it runs.
        auto call = didScroll;
        call(*this);
    }
    notify(m_offsetObservers, offset);
}

bool UIScrollView::isHorizontallyMirrored() const {
    return layer(const_cast<UIScrollView*>(this)).transform().m11() < 0;
}

void UIScrollView::placeContentView() {
    if (isHorizontallyMirrored()) {
        // Content x runs from the right: the viewport shows [offset, offset + width] flipped.
        const double contentWidth = std::max<double>(m_content->width(), width());
        // With a view 100 wide and content 300 wide, offset 0 puts the widget at x -200, showing
        // its right end, and offset 200 puts it at 0.
        m_content->move(int(std::lround(-(contentWidth - width() - m_contentOffset.x()))),
                        int(std::lround(-m_contentOffset.y())));
    } else {
        m_content->move(-m_contentOffset.toPoint());
    }
}

// Maps a point in the view to content coordinates. In a mirrored view 100 wide with offset 50, x
// 10 becomes 90 + 50 = 140.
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
    // The maximum is never below the minimum, as std::clamp requires. Content 300 high in a view
    // of 500 with a top inset of 20 gives -20 for both, so the content rests below the inset.
    const double maxX = std::max(minX, m_contentSize.width() + m_contentInset.right - width());
    const double maxY = std::max(minY, m_contentSize.height() + m_contentInset.bottom - height());
    return QPointF(std::clamp(offset.x(), minX, maxX), std::clamp(offset.y(), minY, maxY));
}

QPointF UIScrollView::rubberBanded(QPointF offset) const {
    const QPointF inside = clamped(offset);
    // Only along an axis that scrolls: content larger than the view.
    const bool horizontal = m_contentSize.width() + m_contentInset.left + m_contentInset.right > width();
    const bool vertical = m_contentSize.height() + m_contentInset.top + m_contentInset.bottom > height();
    return QPointF(horizontal ? inside.x() + rubberBand(offset.x() - inside.x(), width()) : inside.x(),
                   vertical ? inside.y() + rubberBand(offset.y() - inside.y(), height()) : inside.y());
}

// Disabling during a drag does not spring back. The later release goes to QWidget because
// m_tracking is already false.
void UIScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    if (!enabled) {
        // As the platform's pan recogniser, which is turned off with scrolling: the drag ends
        // where it is.
        m_tracking = false;
        m_dragging = false;
    }
}

void UIScrollView::endDragging() {
    m_tracking = false;
    m_dragging = false;
    springBack();
}

// Returns an overshot offset to the nearest allowed one. m_decelerating stays set until the
// animation's completion, whose guarded pointer covers a view destroyed in the meantime.
void UIScrollView::springBack() {
    const QPointF inside = clamped(m_contentOffset);
    if (!m_bounces || inside == m_contentOffset) {
        return;
    }
    // A critically damped spring: it comes back to the edge without swinging past it.
    m_decelerating = true;
    QPointer<UIScrollView> guard = this;
    animate(0.3, 0, 1.0, 0.0, UIViewAnimationOptions::none, [this, inside] { applyOffset(inside); },
            [guard](bool) {
                if (guard) {
                    guard->m_decelerating = false;
                }
            });
}

void UIScrollView::setZoomScale(double scale) {
    m_zoomScale = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
    layoutContent();
}

void UIScrollView::setZoomScaleRange(double minimum, double maximum) {
    m_minimumZoomScale = minimum;
    // Keeps the range ordered for std::clamp: a minimum of 2 with a maximum of 1 becomes 2 to 2,
    // which is not zoomable.
    m_maximumZoomScale = std::max(minimum, maximum);
    const bool zoomable = m_maximumZoomScale > m_minimumZoomScale;
    if (zoomable && !m_pinch) {
        m_pinch = new UIPinchGestureRecognizer([this](UIGestureRecognizer& recognizer) {
            const auto state = recognizer.state();
            m_zooming = state == UIGestureRecognizer::State::began || state == UIGestureRecognizer::State::changed;
            if (m_zooming) {
                setZoomScale(m_zoomScale * m_pinch->scale);
                // Resetting makes the next report relative to this one; two reports of 1.1
                // multiply to 1.21 instead of compounding the total.
                m_pinch->scale = 1;
            }
        });
        addGestureRecognizer(this, m_pinch);
    } else if (!zoomable && m_pinch) {
        removeGestureRecognizer(this, m_pinch);
        m_pinch = nullptr;
        // With the recognizer gone, no later state change would clear this flag.
        m_zooming = false;
    }
    // Brings the current scale into the new range.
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
    // Without pixel deltas the angle is used, in eighths of a degree: a usual notch of 120 gives
    // 15 degrees and moves 45.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta() / 8 * 3) : QPointF(event->pixelDelta());
    if (isHorizontallyMirrored()) {
        delta.setX(-delta.x());
    }
    // The wheel stops at the edges, without the rubber band of a drag.
    applyOffset(clamped(m_contentOffset - delta));
}

void UIScrollView::mousePressEvent(QMouseEvent* event) {
    if (!m_scrollEnabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_tracking = true;
    m_pressPoint = event->position();
    // Moves are computed from this starting offset instead of being added up, so resistance at an
    // edge does not accumulate.
    m_pressOffset = m_contentOffset;
}

void UIScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_tracking) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_pressPoint;
    // Movement up to 10 counts as a press. Once passed, the drag lasts until release, even if the
    // pointer returns to its start.
    if (!m_dragging && std::hypot(delta.x(), delta.y()) > 10) {
        m_dragging = true;
    }
    if (m_dragging) {
        const QPointF along(isHorizontallyMirrored() ? -delta.x() : delta.x(), delta.y());
        const QPointF target = m_pressOffset - along;
        applyOffset(m_bounces ? rubberBanded(target) : clamped(target));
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
    } else if (dragged) {
        springBack();
    }
}

} // namespace Platform
