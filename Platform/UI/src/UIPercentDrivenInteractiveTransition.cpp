/*
 * Lets a caller drive a transition by hand: the animator's animations are captured at the start,
 * moved to a given fraction by update, and played out by finish or cancel. The context is held
 * weakly, and once it is gone or the transition has ended, these three calls do nothing.
 */
#include <Platform/UI/UIPercentDrivenInteractiveTransition.h>

#include "AnimationCapture.h"

#include <algorithm>
#include <cmath>

namespace Platform {

void UIPercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<UIViewControllerContextTransitioning>& context) {
    m_context = context;
    m_percent = 0;
    m_ended = false;
    const auto animator = context ? context->animator() : nullptr;
    if (!animator) {
        return;
    }
    // The animator runs inside the capture, so its animations land in m_animations for the later
    // calls to steer.
    m_animations = detail::captureAnimations([&] { animator->animateTransition(context); });
}

double UIPercentDrivenInteractiveTransition::duration() const {
    const auto context = m_context.lock();
    return context && context->animator() ? context->animator()->transitionDuration(context.get()) : 0;
}

void UIPercentDrivenInteractiveTransition::update(double percent) {
    const auto context = m_context.lock();
    // NaN has to be refused here, since std::clamp would let it through; finite values are
    // limited, so 1.3 becomes 1.
    if (!context || m_ended || !std::isfinite(percent)) {
        return;
    }
    m_percent = std::clamp(percent, 0.0, 1.0);
    context->updateInteractiveTransition(m_percent);
    detail::scrubAnimations(m_animations, m_percent);
}

void UIPercentDrivenInteractiveTransition::finish() {
    const auto context = m_context.lock();
    if (!context || m_ended) {
        return;
    }
    // Set before the context is told, so a nested finish, cancel or update returns early.
    m_ended = true;
    context->finishInteractiveTransition();
    detail::playAnimations(m_animations, true);
}

void UIPercentDrivenInteractiveTransition::cancel() {
    const auto context = m_context.lock();
    if (!context || m_ended) {
        return;
    }
    m_ended = true;
    context->cancelInteractiveTransition();
    detail::playAnimations(m_animations, false);
}

} // namespace Platform
