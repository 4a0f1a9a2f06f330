#include <Utilities/ScrollViewManualControls.h>

#include <Utilities/SymbolImages.h>
#include <Utilities/TapGesture.h>

#include <Fundrel/Colors.h>
#include <Fundrel/Controls.h>
#include <Fundrel/LayoutPinning.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Sleep.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UI/UIView.h>
#include <Platform/UI/UIViewAnimation.h>

namespace Utilities {

using namespace ScrollControls;
using State = Platform::UIGestureRecognizer::State;

ScrollViewManualControls::PullControl ScrollViewManualControls::PullControl::withAction(std::function<void()> action) {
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
    // The scroll view tells one closure of its moves: ours, which passes them on to the one
    // it had. It reaches the controls through a flag that dies with them.
    m_previousDidScroll = scrollView->didScroll;
    m_lastContentSize = scrollView->contentSize();
    const std::weak_ptr<bool> alive = m_alive;
    scrollView->didScroll = [this, alive, previous = m_previousDidScroll](Platform::UIScrollView& view) {
        if (previous)
            previous(view);
        if (!alive.expired())
            contentOffsetChanged();
    };
    m_navigationControlsHover = new Platform::UIHoverGestureRecognizer([this, alive](Platform::UIGestureRecognizer& hover) {
        if (alive.expired() || !m_navigationControlsContainer)
            return;
        const bool left = hover.state() == State::ended || hover.state() == State::cancelled;
        didHover(left ? QPointF(0, 0) : hover.location(m_navigationControlsContainer));
    });
    Platform::addGestureRecognizer(scrollView, m_navigationControlsHover);
    handlePull(scrollView->contentOffset());
    installNavigationControls();
    rebuildPullArrow(Indicator::begin);
    rebuildPullArrow(Indicator::end);
}

ScrollViewManualControls::~ScrollViewManualControls() {
    cleanup();
    if (m_scrollView)
        m_scrollView->didScroll = m_previousDidScroll;
}

void ScrollViewManualControls::cleanup() {
    if (m_scrollView && m_navigationControlsHover)
        Platform::removeGestureRecognizer(m_scrollView, m_navigationControlsHover);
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

ScrollControlIndicator* ScrollViewManualControls::navigationIndicator(Indicator indicator) const {
    return indicator == Indicator::begin ? m_navigationBeginIndicator.data() : m_navigationEndIndicator.data();
}

bool ScrollViewManualControls::isPanning() const {
    if (m_customPanGestureRecognizer)
        return m_customPanGestureRecognizer->state() != State::possible;
    return m_scrollView && (m_scrollView->isDragging() || m_scrollView->isTracking());
}

void ScrollViewManualControls::contentOffsetChanged() {
    if (!m_scrollView)
        return;
    if (m_scrollView->contentSize() != m_lastContentSize) {
        m_lastContentSize = m_scrollView->contentSize();
        rebuildPullArrow(Indicator::begin);
        rebuildPullArrow(Indicator::end);
    }
    if (resettingScroll)
        return;
    installNavigationControls();
    if (!isPanning())
        return;
    Platform::UIScrollView* zooming = m_customZoomingScrollView ? m_customZoomingScrollView.data() : m_scrollView.data();
    if (zooming->isZooming() || (zooming->pinchGestureRecognizer() &&
                                 zooming->pinchGestureRecognizer()->state() != State::possible))
        return;
    if (m_customPanGestureRecognizer && m_customPanGestureRecognizer->state() == State::ended)
        return;
    handlePull(m_scrollView->contentOffset());
}

void ScrollViewManualControls::handlePull(QPointF offset) {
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
        if (const std::optional<double> ratio = pullRatio(position, geometry); ratio && *ratio >= 1) {
            finishPull(0.5);
            if (control->action)
                control->action();
        }
    }
}

void ScrollViewManualControls::updateArrow(Indicator indicator, double distance) {
    QWidget* container = pullContainer(indicator);
    if (!container)
        return;
    const ArrowAppearance appearance = arrowAppearance(distance);
    Platform::setAlpha(container, appearance.alpha);
    container->setProperty("arrowScale", appearance.scale);
}

void ScrollViewManualControls::finishPull(double resetDelay) {
    resettingScroll = true;
    const QPointF offset = m_scrollView->contentOffset();
    const bool scrollEnabled = m_scrollView->isScrollEnabled();
    const bool bounces = m_scrollView->bounces();
    m_scrollView->setScrollEnabled(false);
    m_scrollView->setBounces(false);
    if (m_customPanGestureRecognizer)
        m_customPanGestureRecognizer->setState(State::ended);
    m_scrollView->setContentOffset(offset, false);
    Fundrel::performNotificationHapticFeedback(Platform::UINotificationFeedbackType::success);
    const std::weak_ptr<bool> alive = m_alive;
    Platform::Task<void>::on(Platform::MainActor::shared(), [this, alive, resetDelay, scrollEnabled, bounces]() -> Platform::Async<void> {
        try {
            co_await Platform::sleep(resetDelay);
        } catch (...) {
        }
        // The controls may have gone meanwhile: then there is nothing left to restore.
        if (alive.expired() || !m_scrollView)
            co_return;
        m_scrollView->setScrollEnabled(scrollEnabled);
        m_scrollView->setBounces(bounces);
        if (m_customPanGestureRecognizer)
            m_customPanGestureRecognizer->setState(State::ended);
        for (QWidget* container : {pullContainer(Indicator::begin), pullContainer(Indicator::end)}) {
            if (container) {
                Platform::setAlpha(container, 0);
                container->setProperty("arrowScale", 1.0);
            }
        }
    });
    resettingScroll = false;
}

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
    m_navigationControlsContainer->setParent(superview);
    m_navigationControlsContainer->show();
    Fundrel::pinEdgesTo(m_navigationControlsContainer, m_scrollView);
    makeNavigationButton(Indicator::begin);
    makeNavigationButton(Indicator::end);
    Platform::setAlpha(m_navigationControlsContainer,
                       std::holds_alternative<NavigationControl::AlwaysVisible>(m_navigationControl->appearance) ? 1 : 0);
    Platform::layoutIfNeeded(superview);
}

void ScrollViewManualControls::makeNavigationButton(Indicator indicator) {
    delete navigationIndicator(indicator);
    if (!m_navigationControl || !m_navigationControlsContainer)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    const auto action = m_navigationControl->action;
    auto* button = new ScrollControlIndicator(m_navigationControl->image, navigationArrowOrientation(position),
                                              m_navigationControl->background, m_navigationControl->insets,
                                              [action, indicator] {
                                                  if (action)
                                                      action(indicator);
                                              },
                                              m_navigationControlsContainer);
    button->show();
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

void ScrollViewManualControls::rebuildPullArrow(Indicator indicator) {
    const std::optional<PullControl> control = pullControl(indicator);
    QPointer<QWidget>& slot = indicator == Indicator::begin ? m_pullBeginIndicatorContainer : m_pullEndIndicatorContainer;
    delete slot.data();
    if (!control || !m_scrollView)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    auto* container = new QWidget(m_scrollView->contentView());
    Platform::setFrame(container, pullContainerFrame(position, m_scrollView->contentSize(), QSizeF(m_scrollView->size())));
    Platform::setAlpha(container, 0);
    container->show();
    slot = container;
    const auto action = control->action;
    auto* arrow = new ScrollControlIndicator(control->image, pullArrowOrientation(position), ControlBackground::clear(),
                                             {5, 5, 5, 5}, action, container);
    arrow->show();
    arrow->setTintColor(Fundrel::isLight(Fundrel::RGBAColor::fromQColor(currentBackgroundColor(position))) ? QColor(Qt::black) : QColor(Qt::white));
    addTapGesture(container, 1, 1, action);
    Fundrel::pin(arrow, QSizeF(35, 35));
    Fundrel::centerInSuperview(arrow);
    Platform::layoutIfNeeded(container);
}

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
    for (QWidget* container : {pullContainer(Indicator::begin), pullContainer(Indicator::end)}) {
        if (container && Platform::alpha(container) > 0 && Platform::frame(container).intersects(visible)) {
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
    QPointer<PassthroughView> container = m_navigationControlsContainer;
    const double target = change == HoverChange::fadeIn ? 1 : 0;
    Platform::animate(0.2, [container, target] {
        if (container)
            Platform::setAlpha(container, target);
    });
}

void ScrollViewManualControls::tapOrShowIndicator(Indicator indicator) {
    if (!m_scrollView)
        return;
    const IndicatorPosition position = indicator == Indicator::begin ? m_scrollBeginPosition : m_scrollEndPosition;
    const QPointF reveal = revealOffset(position, m_scrollView->contentSize(), QSizeF(m_scrollView->size()));
    QWidget* container = pullContainer(indicator);
    if ((container && Platform::alpha(container) > 0) || isAtOffset(m_scrollView->contentOffset(), reveal)) {
        if (const std::optional<PullControl> control = pullControl(indicator); control && control->action)
            control->action();
        return;
    }
    m_scrollView->setContentOffset(reveal, true);
    const double distance = pullDistance(position, {reveal, m_scrollView->contentSize(), QSizeF(m_scrollView->size())});
    updateArrow(indicator, distance);
    QPointer<PassthroughView> overlay = m_navigationControlsContainer;
    Platform::animate(0.3, [overlay] {
        if (overlay)
            Platform::setAlpha(overlay, 0);
    });
}

} // namespace Utilities
