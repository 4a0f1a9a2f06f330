/*
 * Reports the start and end of user scrolling by mouse or wheel through callbacks, and settles on
 * whole pages itself. Both kinds of input end in endDrag, which calls didEndDragging, animates to
 * the nearest page and then calls didEndDecelerating.
 */
#include <zEREZed/Screens/ReaderCollectionView.h>

#include <Platform/UI/UIViewAnimation.h>

#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zEREZed {

ReaderCollectionView::ReaderCollectionView(std::shared_ptr<Platform::UICollectionViewLayout> layout, QWidget* parent)
    : Platform::UICollectionView(std::move(layout), parent) {
    // The snap is ours, so that its end can be told.
    setPagingEnabled(false);
}

void ReaderCollectionView::mouseMoveEvent(QMouseEvent* event) {
    // The base class changes the dragging state, so it is read before and after to catch the
    // moment a drag begins.
    const bool wasDragging = isDragging();
    Platform::UICollectionView::mouseMoveEvent(event);
    if (!wasDragging && isDragging() && willBeginDragging) {
        // The callback is copied first, so that it may replace or clear the member while it runs.
        auto call = willBeginDragging;
        call();
    }
}

void ReaderCollectionView::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDragging = isDragging();
    Platform::UICollectionView::mouseReleaseEvent(event);
    if (wasDragging) {
        endDrag();
    }
}

void ReaderCollectionView::wheelEvent(QWheelEvent* event) {
    if (!isScrollEnabled()) {
        Platform::UICollectionView::wheelEvent(event);
        return;
    }
    // A run of wheel events counts as one drag: the start is told once, and the end when the wheel
    // has rested.
    if (!m_wheeling) {
        m_wheeling = true;
        if (willBeginDragging) {
            auto call = willBeginDragging;
            call();
        }
    }
    Platform::UICollectionView::wheelEvent(event);
    m_wheelRest.start(wheelRest, [this] {
        m_wheeling = false;
        endDrag();
    });
}

void ReaderCollectionView::endDrag() {
    const bool settle = m_snapsToPages && width() > 0 && height() > 0;
    if (didEndDragging) {
        auto call = didEndDragging;
        call(settle);
    }
    if (!settle) {
        return;
    }
    const QPointF offset = contentOffset();
    const double maxX = std::max(0.0, contentSize().width() - width());
    const double maxY = std::max(0.0, contentSize().height() - height());
    // At offset 950 and width 400, 950 / 400 rounds to 2, giving 800. If the content is 1000 wide,
    // the clamp lowers that to 600.
    const QPointF page(std::clamp(std::round(offset.x() / width()) * width(), 0.0, maxX),
                       std::clamp(std::round(offset.y() / height()) * height(), 0.0, maxY));
    m_settling = true;
    QPointer<ReaderCollectionView> guard = this;
    Platform::animate(0.25, 0, Platform::UIViewAnimationOptions::curveEaseOut, [this, page] { setContentOffset(page); },
                      [guard](bool) {
                          // The view may be destroyed before the animation ends.
                          if (!guard) {
                              return;
                          }
                          guard->m_settling = false;
                          if (guard->didEndDecelerating) {
                              auto call = guard->didEndDecelerating;
                              call();
                          }
                      });
}

} // namespace zEREZed
