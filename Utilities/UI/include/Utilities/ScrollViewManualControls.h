#pragma once

#include <Utilities/PassthroughView.h>
#include <Utilities/ScrollControlIndicator.h>
#include <Utilities/ScrollControlsGeometry.h>

#include <Platform/UI/UIGestureRecognizer.h>
#include <Platform/UI/UIScrollView.h>
#include <Platform/UI/UIView.h>

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Utilities {

/// Manual controls on an existing scroll view: pull controls past its begin and end edges
/// (pulling a quarter of the shorter side runs the control's action) and navigation buttons on
/// those edges, always shown or shown while the pointer is near them. Keep the object as long
/// as the controls are wanted; dropping it takes them away. Main thread only.
class ScrollViewManualControls {
public:
    using IndicatorPosition = ScrollControls::IndicatorPosition;
    enum class Indicator { begin = 0, end = 1 };

    struct NavigationControl {
        struct AppearOnHover {
            ScrollControls::HoverOptions options;
        };
        struct AlwaysVisible {};
        Platform::Image image;
        ControlBackground background;
        QSizeF size; ///< for a left or right button; turned for top and bottom
        Platform::UIEdgeInsets insets;
        std::variant<AppearOnHover, AlwaysVisible> appearance;
        std::function<void(Indicator)> action;
    };

    struct PullControl {
        Platform::Image image;
        std::function<void()> action;
        /// With the "chevron.right" symbol.
        static PullControl withAction(std::function<void()> action);
    };
    using PullControlSource = std::function<std::optional<PullControl>()>;

    ScrollViewManualControls(Platform::UIScrollView* scrollView, Platform::UIScrollView* customZoomingScrollView,
                             Platform::UIPanGestureRecognizer* customPanGestureRecognizer,
                             std::optional<NavigationControl> navigationControl, PullControlSource pullBeginControl,
                             PullControlSource pullEndControl);
    ~ScrollViewManualControls();
    ScrollViewManualControls(const ScrollViewManualControls&) = delete;
    ScrollViewManualControls& operator=(const ScrollViewManualControls&) = delete;

    /// Takes every control off the scroll view and its superview.
    void cleanup();
    /// Reveals the side's pull arrow first; runs its action when it is already shown.
    void tapOrShowIndicator(Indicator indicator);

    std::function<QColor(IndicatorPosition)> currentBackgroundColor = [](IndicatorPosition) { return QColor(Qt::black); };
    IndicatorPosition scrollBeginPosition() const { return m_scrollBeginPosition; }
    void setScrollBeginPosition(IndicatorPosition position);
    IndicatorPosition scrollEndPosition() const { return m_scrollEndPosition; }
    void setScrollEndPosition(IndicatorPosition position);
    bool resettingScroll = false;

    /// A pull arrow's container: a view of the scroll view itself that moves with the content
    /// (the content view draws nothing beyond the content); its frame in content coordinates.
    QWidget* pullContainer(Indicator indicator) const;
    QRectF pullContainerContentFrame(Indicator indicator) const;
    ScrollControlIndicator* navigationIndicator(Indicator indicator) const;
    PassthroughView* navigationControlsContainer() const { return m_navigationControlsContainer; }

    /// What the scroll view's observations report: a new offset; a new and the old content size.
    void contentOffsetChanged(QPointF offset);
    void contentSizeChanged(QSizeF newSize, QSizeF oldSize);
    void didHover(QPointF location);

private:
    std::optional<PullControl> pullControl(Indicator indicator) const;
    void handlePull(QPointF offset);
    void updateArrow(Indicator indicator, double distance);
    void finishPull(double resetDelay);
    void installNavigationControls();
    void makeNavigationButton(Indicator indicator);
    void rebuildPullArrow(Indicator indicator);
    /// Puts the pull containers where their content frames are shown now.
    void placePullContainers();
    /// The pan recogniser's state, the custom one's or the scroll view's own (possible while
    /// no drag is in progress, changed while one is, ended when it was ended).
    Platform::UIGestureRecognizer::State panState() const;
    void endPan();

    QPointer<Platform::UIScrollView> m_scrollView;
    QPointer<Platform::UIScrollView> m_customZoomingScrollView;
    QPointer<Platform::UIPanGestureRecognizer> m_customPanGestureRecognizer;
    std::optional<NavigationControl> m_navigationControl;
    PullControlSource m_pullBeginControl;
    PullControlSource m_pullEndControl;
    std::optional<PullControl> m_pullBeginControlCache;
    std::optional<PullControl> m_pullEndControlCache;
    IndicatorPosition m_scrollBeginPosition = IndicatorPosition::leading;
    IndicatorPosition m_scrollEndPosition = IndicatorPosition::trailing;
    QPointer<QWidget> m_pullBeginIndicatorContainer;
    QPointer<QWidget> m_pullEndIndicatorContainer;
    QRectF m_pullBeginContentFrame;
    QRectF m_pullEndContentFrame;
    QPointer<ScrollControlIndicator> m_navigationBeginIndicator;
    QPointer<ScrollControlIndicator> m_navigationEndIndicator;
    QPointer<PassthroughView> m_navigationControlsContainer;
    QPointer<Platform::UIHoverGestureRecognizer> m_navigationControlsHover;
    std::shared_ptr<void> m_contentOffsetObserver;
    std::shared_ptr<void> m_contentSizeObserver;
    std::shared_ptr<Platform::BoundsObservation> m_boundsObserver;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Utilities
