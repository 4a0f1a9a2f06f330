/*
 * Adds two kinds of controls to a scroll view: arrows beyond its ends that run an action when the
 * content is pulled far enough, and navigation buttons laid over it. Observers of offset, size and
 * bounds drive everything: each offset change moves the pull containers, tries to install the
 * overlay and, during a pan, measures the pull. A completed pull freezes scrolling for a moment,
 * runs its action and restores the view in a delayed task. The pull containers are children of the
 * scroll view, while the overlay is its sibling. All of these widgets are held through guarded
 * pointers, since Qt parents may delete them first.
 */
#include <Utilities/ScrollViewManualControls.h>

#include <Utilities/SymbolImages.h>
#include <Utilities/TapGesture.h>

#include <Fundrel/Colors.h>
#include <Fundrel/Controls.h>
#include <Fundrel/LayoutPinning.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

namespace Utilities {

using namespace ScrollControls;
using State = Platform::UIGestureRecognizer::State;

namespace {

/// The scale transform of a pull container, kept on its layer and drawn by its arrow.
void setArrowScale(QWidget* container, double scale) {
    Platform::layer(container).setTransform(QTransform::fromScale(scale, scale));
    // Only direct children are searched, as the arrow is placed directly in its container. Without
    // an arrow just the layer keeps the scale.
    if (auto* arrow = container->findChild<ScrollControlIndicator*>(QString(), Qt::FindDirectChildrenOnly))
        arrow->setScale(scale);
}

} // namespace

ScrollViewManualControls::PullControl ScrollViewManualControls::PullControl::withAction(std::function<void()> action) {
    // The image points right because ScrollControlIndicator turns it from that direction to the
    // one it needs.
    return {Utilities::image(Fundrel::SFSymbol::chevronRight, std::nullopt), std::move(action)};
}

ScrollViewManualControls::ScrollViewManualControls(Platform::UIScrollView* scrollView,
                                                   Platform::UIScrollView* customZoomingScrollView,
                                                   Platform::UIPanGestureRecognizer* customPanGestureRecognizer,
                                                   std::optional<NavigationControl> navigationControl,
                                                   PullControlSource pullBeginControl, PullControlSource pullEndControl)
    : m_scrollView(scrollView), m_customZoomingScrollView(customZoomingScrollView),
      m_customPanGestureRecognizer(customPanGestureRecognizer), m_navigationControl(std::move(navigationControl)),
      m_pullBeginControl(std::move(pullBeginControl)), m_pullEndControl(std::move(pullEndControl)) {
    // The observations reach the controls through a flag that dies with them.
    const std::weak_ptr<bool> alive = m_alive;
    m_contentOffsetObserver = scrollView->observeContentOffset([this, alive](QPointF offset) {
        if (!alive.expired())
            contentOffsetChanged(offset);
    });
    m_contentSizeObserver = scrollView->observeContentSize([this, alive](QSizeF newSize, QSizeF oldSize) {
        if (!alive.expired())
            contentSizeChanged(newSize, oldSize);
    });
    // The pull containers are placed in the view's own coordinates: a mirrored view's change
    // of width moves them.
    m_boundsObserver = Platform::observeBounds(scrollView, [this, alive](QWidget&) {
        if (!alive.expired())
            placePullContainers();
    });
    m_navigationControlsHover = new Platform::UIHoverGestureRecognizer([this, alive](Platform::UIGestureRecognizer& hover) {
        if (alive.expired() || !m_navigationControlsContainer)
            return;
        const bool left = hover.state() == State::ended || hover.state() == State::cancelled;
        // Leaving is reported as the point (0, 0), the value that didHover and hoverChange take to
        // mean that the pointer is gone.
        didHover(left ? QPointF(0, 0) : hover.location(m_navigationControlsContainer));
    });
    Platform::addGestureRecognizer(scrollView, m_navigationControlsHover);
    // No pull container exists yet, so this call finds no arrow to update; it fetches the pull
    // controls and checks the current offset.
    handlePull(scrollView->contentOffset());
    installNavigationControls();
    rebuildPullArrow(Indicator::begin);
    rebuildPullArrow(Indicator::end);
}

ScrollViewManualControls::~ScrollViewManualControls() {
    // The observers go first, so that deleting the widgets in cleanup cannot call back into a
    // half-destroyed object.
    m_contentOffsetObserver.reset();
    m_contentSizeObserver.reset();
    m_boundsObserver.reset();
    cleanup();
}

void ScrollViewManualControls::cleanup() {
    if (m_scrollView && m_navigationControlsHover)
        Platform::removeGestureRecognizer(m_scrollView, m_navigationControlsHover);
    // A widget that Qt has already deleted along with its parent reads as null here, and deleting
    // null does nothing.
    delete m_navigationControlsContainer.data();
    delete m_pullBeginIndicatorContainer.data();
    delete m_pullEndIndicatorContainer.data();
}

std::optional<ScrollViewManualControls::PullControl> ScrollViewManualControls::pullControl(Indicator indicator) const {
    const PullControlSource& source = indicator == Indicator::begin ? m_pullBeginControl : m_pullEndControl;
    return source ? source() : std::nullopt;
}

QWidget* ScrollViewManualControls::pullContainer(Indicator indicator) const {
    return indicator == Indicator::begin ? m_pullBeginIndicatorContainer.data() : m_pullEndIndicatorContainer.data();
}

QRectF ScrollViewManualControls::pullContainerContentFrame(Indicator indicator) const {
    return indicator == Indicator::begin ? m_pullBeginContentFrame : m_pullEndContentFrame;
}

// The containers do not scroll with the content by themselves, so their stored content frames are
// shifted by the offset each time. A frame at y 1010 with offset 950 is placed at y 60.
void ScrollViewManualControls::placePullContainers() {
    if (!m_scrollView)
        return;
    const QPointF offset = m_scrollView->contentOffset();
    const bool mirrored = m_scrollView->isHorizontallyMirrored();
    for (const Indicator side : {Indicator::begin, Indicator::end}) {
        if (QWidget* container = pullContainer(side)) {
            const QRectF frame = pullContainerContentFrame(side).translated(-offset);
            // A mirrored scroll view shows content x from its right edge. The container follows
            // the offset as it is shown, also while the offset is animated.
            Platform::performWithoutAnimation([&] {
                // Example for a view 400 wide: a leading frame from -110 to -10 at offset -99
                // becomes -11 to 89, and mirrored it spans 311 to 411.
                Platform::setFrame(container, mirrored ? QRectF(m_scrollView->width() - frame.right(), frame.top(),
                                                                frame.width(), frame.height())
                                                       : frame);
            });
        }
    }
}

ScrollControlIndicator* ScrollViewManualControls::navigationIndicator(Indicator indicator) const {
    return indicator == Indicator::begin ? m_navigationBeginIndicator.data() : m_navigationEndIndicator.data();
}

// Without a custom recognizer only dragging or not dragging can be told apart, so the result is
// changed or possible and never ended. Scrolling started by code therefore does not count as a
// pull.
State ScrollViewManualControls::panState() const {
    if (m_customPanGestureRecognizer)
        return m_customPanGestureRecognizer->state();
    return m_scrollView && m_scrollView->isDragging() ? State::changed : State::possible;
}

void ScrollViewManualControls::endPan() {
    if (m_customPanGestureRecognizer)
        m_customPanGestureRecognizer->setState(State::ended);
    else if (m_scrollView)
        m_scrollView->endDragging();
}

void ScrollViewManualControls::contentOffsetChanged(QPointF offset) {
    // Comes before the early returns, because the containers have to follow every offset, also
    // during a reset or without a pan.
    placePullContainers();
    if (!m_scrollView || resettingScroll)
        return;
    // Tried on each offset change, since the scroll view may have had no parent when the controls
    // were created. Once installed, this returns at once.
    installNavigationControls();
    const State pan = panState();
    if (pan == State::possible)
        return;
    // A pinch moves the offset too, which must not be taken for a pull. Zooming is looked up on
    // the custom view if there is one, else on the scroll view itself.
    const Platform::UIScrollView* zooming = m_customZoomingScrollView ? m_customZoomingScrollView.data() : m_scrollView.data();
    if (zooming->isZooming() ||
        (zooming->pinchGestureRecognizer() && zooming->pinchGestureRecognizer()->state() != State::possible))
        return;
    if (pan != State::ended)
        handlePull(offset);
}

void ScrollViewManualControls::contentSizeChanged(QSizeF newSize, QSizeF oldSize) {
    // Rebuilding replaces the containers and hides their arrows, so a report without a real change
    // is ignored. The sides are compared one by one because QSizeF's own comparison is
    // approximate.
    if (newSize.width() == oldSize.width() && newSize.height() == oldSize.height())
        return;
    rebuildPullArrow(Indicator::begin);
    rebuildPullArrow(Indicator::end);
}

void ScrollViewManualControls::handlePull(QPointF offset) {
    // A control is asked for only while none is cached, so a source that returned nothing is asked
    // again on the next call.
    if (!m_pullBeginControlCache)
        m_pullBeginControlCache = pullControl(Indicator::begin);
    if (!m_pullEndControlCache)
        m_pullEndControlCache = pullControl(Indicator::end);
    const ScrollGeometry geometry{offset, m_scrollView->contentSize(), QSizeF(m_scrollView->size())};
    for (const Indicator side : {Indicator::begin, Indicator::end}) {
        const std::optional<PullControl>& control = side == Indicator::begin ? m_pullBeginControlCache : m_pullEndControlCache;
        const IndicatorPosition position = side == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
        if (!control || resettingScroll)
            continue;
        updateArrow(side, pullDistance(position, geometry));
        // The ratio is empty for a view without area, and then no pull completes. The view is
        // frozen before the action runs, so the action already finds the drag ended.
        if (const std::optional<double> ratio = pullRatio(position, geometry); ratio && *ratio >= 1) {
            finishPull(0.5);
            if (control->action)
                control->action();
        }
    }
}

// Applies the fade and scale for a pull distance. Without a container, as when the side has no
// pull control, there is nothing to do.
void ScrollViewManualControls::updateArrow(Indicator indicator, double distance) {
    QWidget* container = pullContainer(indicator);
    if (!container)
        return;
    const ArrowAppearance appearance = arrowAppearance(distance);
    Platform::setAlpha(container, appearance.alpha);
    setArrowScale(container, appearance.scale);
}

void ScrollViewManualControls::finishPull(double resetDelay) {
    // Ending the pan and setting the offset below can report offset changes at once. The flag
    // makes contentOffsetChanged skip them, which would otherwise measure the same pull again. It
    // covers only this call, not the delay of the task.
    resettingScroll = true;
    // These values are read before anything is switched off, because the task below puts them
    // back.
    const QPointF offset = m_scrollView->contentOffset();
    const bool scrollEnabled = m_scrollView->isScrollEnabled();
    const bool bounces = m_scrollView->bounces();
    m_scrollView->setScrollEnabled(false);
    m_scrollView->setBounces(false);
    endPan();
    // Holds the content at the pulled position for the delay, as ending the pan could otherwise
    // let it move.
    m_scrollView->setContentOffset(offset, false);
    Fundrel::performNotificationHapticFeedback(Platform::UINotificationFeedbackType::success);
    // The restore needs only the views: it runs also when the controls are dropped meanwhile,
    // so that the scroll view never stays frozen.
    const QPointer<Platform::UIScrollView> scrollView = m_scrollView;
    const QPointer<Platform::UIPanGestureRecognizer> customPan = m_customPanGestureRecognizer;
    // Remembered on its own, because a null customPan inside the task could also mean that a
    // custom recognizer existed and has been deleted since.
    const bool ownPan = !m_customPanGestureRecognizer;
    const QPointer<QWidget> beginContainer = m_pullBeginIndicatorContainer, endContainer = m_pullEndIndicatorContainer;
    Platform::Task<void>::on(Platform::MainActor::shared(), [=]() -> Platform::Async<void> {
        // A sleep that throws, for instance on cancellation, only shortens the delay; the restore
        // below still has to run.
        try {
            co_await Platform::sleep(resetDelay);
        } catch (...) {
        }
        if (!scrollView)
            co_return;
        scrollView->setScrollEnabled(scrollEnabled);
        scrollView->setBounces(bounces);
        // Ending the pan again lets content held past its edge spring back.
        if (ownPan)
            scrollView->endDragging();
        else if (customPan)
            customPan->setState(State::ended);
        // These are the containers from the time of the pull. If one has been rebuilt meanwhile,
        // its pointer is null here and the new one already starts hidden.
        for (QWidget* container : {beginContainer.data(), endContainer.data()}) {
            if (container) {
                Platform::setAlpha(container, 0);
                setArrowScale(container, 1);
            }
        }
    });
    resettingScroll = false;
}

// Does nothing while the overlay has a parent. If that parent was deleted, the overlay went with
// it, and a later call builds a new one.
void ScrollViewManualControls::installNavigationControls() {
    if (!m_navigationControl) {
        delete m_navigationControlsContainer.data();
        return;
    }
    if (m_navigationControlsContainer && m_navigationControlsContainer->parentWidget())
        return;
    QWidget* superview = m_scrollView ? m_scrollView->parentWidget() : nullptr;
    if (!superview)
        return;
    if (!m_navigationControlsContainer)
        m_navigationControlsContainer = new PassthroughView;
    // The overlay is a sibling of the scroll view, pinned to its edges, so its buttons stay in
    // place while the content scrolls.
    m_navigationControlsContainer->setParent(superview);
    m_navigationControlsContainer->show();
    Fundrel::pinEdgesTo(m_navigationControlsContainer, m_scrollView);
    // The overlay must exist by now, since makeNavigationButton returns early without it.
    makeNavigationButton(Indicator::begin);
    makeNavigationButton(Indicator::end);
    Platform::setAlpha(m_navigationControlsContainer,
                       std::holds_alternative<NavigationControl::AlwaysVisible>(m_navigationControl->appearance) ? 1 : 0);
    Platform::layoutIfNeeded(superview);
}

// Replaces the button of one side, so it can be called again after a change of position. Without a
// navigation control or an overlay the old button is still removed.
void ScrollViewManualControls::makeNavigationButton(Indicator indicator) {
    delete navigationIndicator(indicator);
    if (!m_navigationControl || !m_navigationControlsContainer)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    // The button gets its own copy of the action and does not reach back into these controls when
    // tapped.
    const auto action = m_navigationControl->action;
    auto* button = new ScrollControlIndicator(m_navigationControl->image, navigationArrowOrientation(position),
                                              m_navigationControl->background, m_navigationControl->insets,
                                              [action, indicator] {
                                                  if (action)
                                                      action(indicator);
                                              },
                                              m_navigationControlsContainer);
    button->show();
    // The position sets more than the side: at top and bottom the button's size is turned as well.
    // It sits 10 points inside its edge and is centred along the other axis.
    Fundrel::pin(button, navigationButtonSize(position, m_navigationControl->size));
    switch (position) {
    case IndicatorPosition::top:
        Fundrel::pinEdgeToSuperview(button, Fundrel::Edge::Vertical::top, 10);
        Fundrel::alignHorizontallyInSuperview(button, 0);
        break;
    case IndicatorPosition::bottom:
        Fundrel::pinEdgeToSuperview(button, Fundrel::Edge::Vertical::bottom, 10);
        Fundrel::alignHorizontallyInSuperview(button, 0);
        break;
    case IndicatorPosition::leading:
        Fundrel::pinEdgeToSuperview(button, Fundrel::Edge::Horizontal::leading, 10);
        Fundrel::alignVerticallyInSuperview(button, 0);
        break;
    case IndicatorPosition::trailing:
        Fundrel::pinEdgeToSuperview(button, Fundrel::Edge::Horizontal::trailing, 10);
        Fundrel::alignVerticallyInSuperview(button, 0);
        break;
    }
    (indicator == Indicator::begin ? m_navigationBeginIndicator : m_navigationEndIndicator) = button;
}

// Asks the source afresh and replaces the container, which takes its arrow with it. If the source
// returns nothing, the side is left without a container.
void ScrollViewManualControls::rebuildPullArrow(Indicator indicator) {
    const std::optional<PullControl> control = pullControl(indicator);
    QPointer<QWidget>& slot = indicator == Indicator::begin ? m_pullBeginIndicatorContainer : m_pullEndIndicatorContainer;
    delete slot.data();
    if (!control || !m_scrollView)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    // Beyond the content, so not in the content view, which clips what lies outside it.
    auto* container = new QWidget(m_scrollView);
    (indicator == Indicator::begin ? m_pullBeginContentFrame : m_pullEndContentFrame) =
        pullContainerFrame(position, m_scrollView->contentSize(), QSizeF(m_scrollView->size()));
    // Starts hidden; updateArrow makes it visible as a pull goes on.
    Platform::setAlpha(container, 0);
    container->show();
    slot = container;
    placePullContainers();
    const auto action = control->action;
    auto* arrow = new ScrollControlIndicator(control->image, pullArrowOrientation(position), ControlBackground::clear(),
                                             {5, 5, 5, 5}, action, container);
    arrow->show();
    // Black or white is chosen by the lightness of the background, so that the arrow stands out
    // from it.
    arrow->setTintColor(Fundrel::isLight(Fundrel::RGBAColor::fromQColor(currentBackgroundColor(position))) ? QColor(Qt::black) : QColor(Qt::white));
    // The container takes taps as well, so the area around the arrow of 35 by 35 points runs the
    // same action.
    addTapGesture(container, 1, 1, action);
    Fundrel::pin(arrow, QSizeF(35, 35));
    Fundrel::centerInSuperview(arrow);
    Platform::layoutIfNeeded(container);
}

// Both arrows of this side depend on its position: the navigation button for its edge and
// direction, the pull arrow for its frame and direction.
void ScrollViewManualControls::setScrollBeginPosition(IndicatorPosition position) {
    m_scrollBeginPosition = position;
    makeNavigationButton(Indicator::begin);
    rebuildPullArrow(Indicator::begin);
}

void ScrollViewManualControls::setScrollEndPosition(IndicatorPosition position) {
    m_scrollEndPosition = position;
    makeNavigationButton(Indicator::end);
    rebuildPullArrow(Indicator::end);
}

void ScrollViewManualControls::didHover(QPointF location) {
    if (!m_scrollView || !m_navigationControlsContainer)
        return;
    const QRectF visible = m_scrollView->visibleBounds();
    for (const Indicator side : {Indicator::begin, Indicator::end}) {
        // A pull arrow in sight takes precedence: the navigation buttons are hidden at once,
        // without a fade. Visibility is tested in content coordinates, against the stored frame
        // rather than the placed widget.
        if (QWidget* container = pullContainer(side);
            container && Platform::alpha(container) > 0 && pullContainerContentFrame(side).intersects(visible)) {
            Platform::setAlpha(m_navigationControlsContainer, 0);
            return;
        }
    }
    if (!m_navigationControl)
        return;
    const auto* hover = std::get_if<NavigationControl::AppearOnHover>(&m_navigationControl->appearance);
    if (!hover && location != QPointF(0, 0))
        return;
    const bool buttonHovered = (m_navigationBeginIndicator && m_navigationBeginIndicator->isInHoverState()) ||
                               (m_navigationEndIndicator && m_navigationEndIndicator->isInHoverState());
    const HoverChange change =
        hoverChange(location, QSizeF(m_navigationControlsContainer->size()),
                    hover ? hover->options : HoverOptions::allEdges, Platform::alpha(m_navigationControlsContainer),
                    m_scrollView->contentSize(), buttonHovered);
    if (change == HoverChange::none)
        return;
    // The animation may run after these controls are gone, so it captures only a guarded pointer
    // to the overlay and not this object.
    QPointer<PassthroughView> container = m_navigationControlsContainer;
    const double target = change == HoverChange::fadeIn ? 1 : 0;
    Platform::animate(0.2, [container, target] {
        if (container)
            Platform::setAlpha(container, target);
    });
}

// Works in two steps: the first call scrolls past the edge to reveal the pull arrow, and a call
// made while it is revealed runs its action.
void ScrollViewManualControls::tapOrShowIndicator(Indicator indicator) {
    if (!m_scrollView)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    const QPointF reveal = revealOffset(position, m_scrollView->contentSize(), QSizeF(m_scrollView->size()));
    QWidget* container = pullContainer(indicator);
    // Either sign is enough: an arrow that is at least partly visible, or an offset already at the
    // reveal position, which also covers a side without a container.
    if ((container && Platform::alpha(container) > 0) || isAtOffset(m_scrollView->contentOffset(), reveal)) {
        if (const std::optional<PullControl> control = pullControl(indicator); control && control->action)
            control->action();
        return;
    }
    m_scrollView->setContentOffset(reveal, true);
    // The distance is computed for the target offset and comes to 99, which gives full alpha and
    // scale. It is applied here because an offset set by code runs without a pan, so handlePull
    // does not update the arrow.
    const double distance = pullDistance(position, {reveal, m_scrollView->contentSize(), QSizeF(m_scrollView->size())});
    QPointer<PassthroughView> overlay = m_navigationControlsContainer;
    const std::weak_ptr<bool> alive = m_alive;
    Platform::animate(0.3, [this, alive, indicator, distance, overlay] {
        if (!alive.expired())
            updateArrow(indicator, distance);
        if (overlay)
            Platform::setAlpha(overlay, 0);
    });
}

} // namespace Utilities
