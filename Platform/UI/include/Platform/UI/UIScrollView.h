#pragma once

#include <Platform/UI/UIGeometry.h>
#include <Platform/UI/UIGestureRecognizer.h>

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace Platform {

/// A view that shows a part of a larger content: the content view moves by the content
/// offset (the bounds' origin). The wheel and dragging with the mouse scroll it; paging snaps
/// to whole pages when a drag ends. Offsets are points of the content; the content inset
/// adds room around it. Main thread only.
class UIScrollView : public QWidget {
public:
    explicit UIScrollView(QWidget* parent = nullptr);

    /// Subviews of the content go here.
    QWidget* contentView() const { return m_content; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(QSizeF size);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets inset);
    QPointF contentOffset() const { return m_contentOffset; }
    /// Sets the offset as given (no clamping, as the platform does for code); animated moves
    /// over 0.3 seconds on the animation timer.
    void setContentOffset(QPointF offset, bool animated = false);
    /// The visible rectangle in content coordinates.
    QRectF visibleBounds() const { return QRectF(m_contentOffset, QSizeF(size())); }
    /// Mirrored horizontally by its layer's transform (scale −1 in x): the content runs from
    /// the right, and its subviews are placed so that they read unmirrored (as a mirrored
    /// view with mirrored cells does); drags and the wheel follow the mirror.
    bool isHorizontallyMirrored() const;
    /// Places the content again (after its layer's transform changed).
    void relayoutContent() {
        placeContentView();
        layoutContent();
    }
    /// The content point under a point of the view.
    QPointF contentPoint(QPointF pointInView) const;

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    /// Whether a drag may pull the content past its edges (with growing resistance, on an
    /// axis along which the content is larger than the view) and it springs back when the drag
    /// ends. The wheel stops at the edges.
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    /// Turning scrolling off also ends a drag in progress.
    void setScrollEnabled(bool enabled);
    /// Ends a drag as the end of the platform's pan does: tracking and dragging stop and,
    /// with bouncing on, content pulled past its edges springs back.
    void endDragging();

    /// The user touches the content (tracking), has dragged it (dragging), or it still moves
    /// after a drag (decelerating); zooming while a pinch changes the zoom.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }

    /// Zoom: a pinch recognizer exists while the maximum scale is above the minimum.
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale);
    double minimumZoomScale() const { return m_minimumZoomScale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setZoomScaleRange(double minimum, double maximum);
    UIPinchGestureRecognizer* pinchGestureRecognizer() const { return m_pinch; }

    /// Called after every change of the offset (the delegate's "did scroll").
    std::function<void(UIScrollView&)> didScroll;
    /// Observation of the offset and of the content size: `change` gets every new offset
    /// (after `didScroll`), or the new and the old size at every assignment, while the
    /// returned token lives.
    std::shared_ptr<void> observeContentOffset(std::function<void(QPointF)> change);
    std::shared_ptr<void> observeContentSize(std::function<void(QSizeF newSize, QSizeF oldSize)> change);

protected:
    /// Lays out what depends on the visible part; called after the offset or size changes.
    virtual void layoutContent() {}
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    /// Moves the content view for the offset (and the mirror).
    void placeContentView();

private:
    void applyOffset(QPointF offset);
    QPointF clamped(QPointF offset) const;
    /// A dragged offset: past an edge, only part of the way, the less the farther.
    QPointF rubberBanded(QPointF offset) const;
    void springBack();

    QWidget* m_content;
    QSizeF m_contentSize;
    UIEdgeInsets m_contentInset;
    QPointF m_contentOffset;
    bool m_paging = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_zooming = false;
    double m_zoomScale = 1;
    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    UIPinchGestureRecognizer* m_pinch = nullptr;
    QPointF m_pressPoint;
    QPointF m_pressOffset;
    std::vector<std::weak_ptr<std::function<void(QPointF)>>> m_offsetObservers;
    std::vector<std::weak_ptr<std::function<void(QSizeF, QSizeF)>>> m_sizeObservers;
};

} // namespace Platform
