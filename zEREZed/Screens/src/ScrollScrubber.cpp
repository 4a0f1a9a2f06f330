/*
 * Runs a vertical slider that follows the page's scrolling and scrolls the page when it is moved.
 * Scroll callbacks measure the distance from m_scrollStart and call show once it is large enough;
 * show fades the slider in and then starts the timer that runs hide. Slider events go the other
 * way, through sliderChange to the web view's offset. The state is shared: m_alpha is the alpha a
 * fade is heading for, m_visible turns false when a hide begins, and m_usingSlider is true between
 * touch down and touch up.
 */
#include <zEREZed/Screens/ScrollScrubber.h>

#include <zEREZed/ImageTinting.h>
#include <zEREZed/Screens/HADiscreteSlider.h>

#include <Platform/UI/CALayer.h>
#include <Platform/UI/UIView.h>

#include <QTransform>

#include <chrono>
#include <cmath>

namespace zEREZed {

// Adapts a plain function to the control's target interface, so the slider's events can call
// member functions through lambdas.
struct ScrollScrubber::SliderTarget final : Platform::UIControlTarget {
    explicit SliderTarget(std::function<void()> run) : run(std::move(run)) {}
    void invoke(Platform::UIControl&) override { run(); }
    std::function<void()> run;
};

namespace {
std::chrono::nanoseconds seconds(double value) {
    // Negative values become 0, and the rest is rounded to whole nanoseconds: 0.5 gives 500000000.
    return std::chrono::nanoseconds(std::llround(std::max(0.0, value) * 1e9));
}
} // namespace

std::optional<ScrollScrubber::ScrollDirection> ScrollScrubber::scrollDirectionFromRawValue(qint64 rawValue) {
    if (rawValue < 0 || rawValue > 4) {
        return std::nullopt;
    }
    return static_cast<ScrollDirection>(rawValue);
}

ScrollScrubber::ScrollScrubber(QRectF frame, std::shared_ptr<ReaderConfiguration> readerConfig,
                               std::shared_ptr<EPUBReader> reader)
    : m_slider(new ScrubberSlider), m_config(std::move(readerConfig)), m_reader(std::move(reader)) {
    // Turned about its top-left corner: the track runs down the frame, minimum at the top.
    Platform::layer(m_slider).setAnchorPoint(QPointF(0, 0));
    Platform::layer(m_slider).setTransform(QTransform().rotateRadians(1.5707963267948966));
    setFrame(frame);
    // The slider starts out invisible; the first call of show fades it in.
    Platform::setAlpha(m_slider, 0);
    reloadColors();
    const QImage knob = bundleImage(QStringLiteral("knob"));
    // Without the image, or if tinting yields nothing, no thumb is set and ScrubberSlider draws
    // its own circle.
    if (!knob.isNull()) {
        if (const auto thumb = tinted(Platform::Image(knob), m_config->tintColor)) {
            m_slider->setThumbImage(thumb->image());
        }
    }
    QObject::connect(&m_fade, &QVariantAnimation::valueChanged, &m_fade, [this](const QVariant& value) {
        if (m_slider) {
            Platform::setAlpha(m_slider, value.toDouble());
        }
    });
    QObject::connect(&m_fade, &QVariantAnimation::finished, &m_fade, [this] {
        // The completion is taken out of the member before it runs. The one from show calls
        // cancelPendingHide, which can reach removeSliderAnimations, and that would run it a
        // second time if it were still stored.
        if (auto completion = std::exchange(m_fadeCompletion, {})) {
            completion();
        }
    });
    m_sliderChange = std::make_shared<SliderTarget>([this] { sliderChange(); });
    m_sliderTouchDown = std::make_shared<SliderTarget>([this] { sliderTouchDown(); });
    m_sliderTouchUp = std::make_shared<SliderTarget>([this] { sliderTouchUp(); });
    m_slider->addTarget(m_sliderChange, Platform::UIControlEvents::valueChanged);
    m_slider->addTarget(m_sliderTouchDown, Platform::UIControlEvents::touchDown);
    m_slider->addTarget(m_sliderTouchUp,
                        Platform::UIControlEvents::touchUpInside | Platform::UIControlEvents::touchUpOutside);
}

ScrollScrubber::~ScrollScrubber() {
    m_fade.stop();
    // A slider with a parent belongs to that parent and is deleted by it, so it is deleted here
    // only while it has none. If the parent went first, m_slider is already null, which is why the
    // other methods test it too.
    if (m_slider && !m_slider->parent()) {
        delete m_slider.data();
    }
}

void ScrollScrubber::setFrame(QRectF frame) {
    m_frame = frame;
    if (!m_slider) {
        return;
    }
    // The untransformed slider is as long as the frame is high; the view then takes the
    // rectangle its turn covers.
    m_slider->setGeometry(QRectF(frame.topLeft(), QSizeF(frame.height(), frame.width())).toRect());
    Platform::setFrame(m_slider, Platform::layer(m_slider).transformedFrame());
}

void ScrollScrubber::reloadColors() {
    if (!m_slider) {
        return;
    }
    m_slider->setMinimumTrackTintColor(m_config->tintColor);
    m_slider->setMaximumTrackTintColor(m_reader->nightMode() ? m_config->nightModeSeparatorColor
                                                             : m_config->menuSeparatorColor);
}

bool ScrollScrubber::horizontal() const {
    return m_config->scrollDirection == zEREZed::ScrollDirection::horizontal;
}

// Follows the chain from delegate to page, page view and web view, and gives null as soon as one
// link is absent. The callers then report 0 or do nothing.
std::shared_ptr<ReaderWebView> ScrollScrubber::pageScrollView() const {
    const auto delegate = m_delegate.lock();
    const auto page = delegate ? delegate->currentPage() : nullptr;
    const auto pageView = page ? page->pageView() : nullptr;
    return pageView ? pageView->webView() : nullptr;
}

double ScrollScrubber::scrollPosition() const {
    const auto scrollView = pageScrollView();
    if (!scrollView) {
        return 0;
    }
    const QPointF offset = scrollView->contentOffset();
    return horizontal() ? offset.x() : offset.y();
}

double ScrollScrubber::scrollableHeight() const {
    const auto center = m_reader->readerCenter();
    const auto scrollView = pageScrollView();
    if (!center || !scrollView) {
        return 0;
    }
    // Content 2044 high with a page height of 800 gives 1288. sliderValue divides by this distance
    // and sliderChange multiplies by it, so the two have to share it to stay inverse to each
    // other.
    return scrollView->contentSize().height() - center->pageHeight() + 44;
}

float ScrollScrubber::sliderValue() const {
    const double height = scrollableHeight();
    // A page exactly as tall as the screen scrolls nowhere: the slider stays at the top.
    if (height == 0 || !std::isfinite(height)) {
        return 0;
    }
    const double value = scrollPosition() / height;
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

void ScrollScrubber::fadeSlider(double to, double duration, std::function<void()> completion) {
    // The old completion is taken out before the new one is stored and runs after the new fade has
    // started, so the two cannot be mixed up.
    auto previous = std::exchange(m_fadeCompletion, {});
    m_fade.stop();
    // Set to the goal at once, not step by step, so show and scrollViewDidScroll can tell a
    // fade-in from a fade-out while it is still running.
    m_alpha = to;
    if (m_slider) {
        // Starting from the alpha on screen lets a fade that reverses another halfway continue
        // without a jump.
        m_fade.setStartValue(Platform::alpha(m_slider));
        m_fade.setEndValue(to);
        m_fade.setDuration(int(std::lround(std::max(0.0, duration) * 1000)));
        m_fadeCompletion = std::move(completion);
        m_fade.start();
    }
    // An animation that another one takes over still completes, unfinished.
    if (previous) {
        previous();
    }
}

void ScrollScrubber::removeSliderAnimations() {
    auto completion = std::exchange(m_fadeCompletion, {});
    m_fade.stop();
    if (m_slider) {
        // Jumps to the value the stopped fade was heading for, so the screen agrees with m_alpha
        // again.
        Platform::setAlpha(m_slider, m_alpha);
    }
    if (completion) {
        completion();
    }
}

void ScrollScrubber::cancelPendingHide() {
    m_hideTimer.stop();
    // A false m_visible means that a hide has begun. Its fade is cut short at 0, so that show can
    // then fade in from a settled state.
    if (!m_visible) {
        removeSliderAnimations();
    }
    m_visible = true;
}

void ScrollScrubber::scheduleHideTimer() {
    m_hideTimer.start(seconds(hideDelay), [this] { hide(); });
}

void ScrollScrubber::show() {
    cancelPendingHide();
    m_visible = true;
    // The slider is hidden or on its way out, so it has to fade in. The hide timer waits for the
    // completion, which keeps the fade-in time from counting against hideDelay.
    if (m_alpha <= 0) {
        fadeSlider(1, showSpeed, [this] {
            cancelPendingHide();
            // A finger still on the slider keeps it shown; lifting it starts the hide timer.
            if (!m_usingSlider) {
                scheduleHideTimer();
            }
        });
        return;
    }
    m_alpha = 1;
    // A fade-in under way goes on to its end.
    if (m_slider && m_fade.state() != QAbstractAnimation::Running) {
        Platform::setAlpha(m_slider, 1);
    }
    if (!m_usingSlider) {
        cancelPendingHide();
        scheduleHideTimer();
    }
}

void ScrollScrubber::hide() {
    m_visible = false;
    // The next showing needs a fresh stretch of scrolling, measured from where the page stands
    // now.
    resetScrollDelta();
    fadeSlider(0, hideSpeed, {});
}

void ScrollScrubber::resetScrollDelta() {
    m_scrollDeltaTimer.stop();
    m_scrollStart = scrollPosition();
    m_scrollDelta = 0;
}

void ScrollScrubber::scrollViewWillBeginDragging(QPointF contentOffset) {
    m_scrollDeltaTimer.stop();
    // An existing start is kept, so several short drags can add up to the threshold as long as no
    // reset comes between them.
    if (!m_scrollStart) {
        m_scrollStart = horizontal() ? contentOffset.x() : contentOffset.y();
    }
}

void ScrollScrubber::scrollViewDidScroll(QPointF contentOffset) {
    if (horizontal()) {
        return;
    }
    // While the slider is in use it leads and the page follows. Writing the page's position back
    // would work against the finger.
    if (m_visible && !m_usingSlider && m_slider) {
        m_slider->setValue(sliderValue());
    }
    // A slider that is shown or fading in needs no threshold; further scrolling just renews its
    // hide timer.
    if (m_alpha > 0) {
        show();
        return;
    }
    const auto delegate = m_delegate.lock();
    if (!delegate || !delegate->currentPage() || !m_scrollStart) {
        return;
    }
    m_scrollDelta = contentOffset.y() - *m_scrollStart;
    const auto center = m_reader->readerCenter();
    if (!center) {
        return;
    }
    // A fifth of the page height: with 800 the threshold is 160, so from a start of 1000 the
    // slider appears beyond 1160 going down or before 840 going back.
    const double threshold = 0.2 * center->pageHeight();
    // After a programmatic scroll only scrolling back shows the slider, until the measure resets.
    if ((!m_scrollDeltaTimer.isActive() && *m_scrollDelta > threshold) || -*m_scrollDelta > threshold) {
        show();
        resetScrollDelta();
    }
}

void ScrollScrubber::scrollViewDidEndDecelerating() {
    resetScrollDelta();
}

void ScrollScrubber::scrollViewDidEndScrollingAnimation() {
    // Restarting replaces the pending reset, so only the last animation's reset runs.
    m_scrollDeltaTimer.start(seconds(0.5), [this] { resetScrollDelta(); });
}

void ScrollScrubber::sliderChange() {
    const auto scrollView = pageScrollView();
    if (!scrollView || !m_slider) {
        return;
    }
    // The reverse of sliderValue: value 0.5 with a scrollable height of 1288 scrolls to 644.
    const double target = scrollableHeight() * m_slider->value();
    scrollView->setContentOffset(horizontal() ? QPointF(target, 0) : QPointF(0, target), false);
}

void ScrollScrubber::sliderTouchDown() {
    // Set before show, which tests it to decide whether to start the hide timer.
    m_usingSlider = true;
    show();
}

void ScrollScrubber::sliderTouchUp() {
    m_usingSlider = false;
    // Lifting the finger gives the slider a full hideDelay from now on.
    cancelPendingHide();
    scheduleHideTimer();
}

void ScrollScrubber::setSliderValue(double value) {
    if (m_slider) {
        m_slider->setValue(static_cast<float>(value));
    }
}

} // namespace zEREZed
