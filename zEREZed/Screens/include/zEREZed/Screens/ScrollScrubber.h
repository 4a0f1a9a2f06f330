#pragma once

#include <zEREZed/EPUBReader.h>
#include <zEREZed/ReaderConfiguration.h>
#include <zEREZed/ReaderScreens.h>
#include <zEREZed/Screens/ScrubberSlider.h>

#include <Platform/Concurrency/Timer.h>

#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>

namespace zEREZed {

/// The vertical slider at the right edge of the reading screen with which the reader drags
/// through the current page's web view. Hidden while the reader is idle; it fades in after a
/// fifth of a screen of scrolling (or a touch), follows the scroll position while shown and
/// fades out `hideDelay` seconds after the last scroll or touch. Its scroll handling does
/// nothing in horizontal mode. The content screen makes one, adds `slider()` to its view, sets
/// its frame and passes it its page scroll events. Main thread only.
class ScrollScrubber final : public ReaderScrollScrubber {
public:
    using ScrollDirection = ScrollScrubberDirection;
    /// The direction of a raw value 0 to 4; none for any other value.
    static std::optional<ScrollDirection> scrollDirectionFromRawValue(qint64 rawValue);

    ScrollScrubber(QRectF frame, std::shared_ptr<ReaderConfiguration> readerConfig, std::shared_ptr<EPUBReader> reader);
    ~ScrollScrubber() override;
    ScrollScrubber(const ScrollScrubber&) = delete;
    ScrollScrubber& operator=(const ScrollScrubber&) = delete;

    /// Supplies the current page; held weakly.
    std::shared_ptr<ReaderContentViewController> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ReaderContentViewController>& delegate) { m_delegate = delegate; }

    double showSpeed = 0.6;
    double hideSpeed = 0.6;
    double hideDelay = 1.0;

    /// Shown or being shown.
    bool visible() const { return m_visible; }
    /// A finger is on the slider.
    bool usingSlider() const { return m_usingSlider; }
    /// The control. It has no parent until the content screen adds it to its view; the
    /// scrubber deletes it only while it has none.
    ScrubberSlider* slider() const override { return m_slider; }
    /// The alpha the slider is shown at, or is fading to.
    double sliderAlpha() const { return m_alpha; }
    QRectF frame() const { return m_frame; }
    /// Stores the frame (the rectangle the turned slider runs down) and gives it to the slider.
    void setFrame(QRectF frame) override;

    std::optional<double> scrollStart() const { return m_scrollStart; }
    std::optional<double> scrollDelta() const { return m_scrollDelta; }
    bool hideTimerPending() const { return m_hideTimer.isActive(); }
    bool scrollDeltaTimerPending() const { return m_scrollDeltaTimer.isActive(); }

    void reloadColors() override;
    void show();
    void hide();
    /// Measures scrolling afresh from the current scroll position.
    void resetScrollDelta() override;

    // The page web view's scroll events, with that scroll view's content offset.
    void scrollViewWillBeginDragging(QPointF contentOffset) override;
    void scrollViewDidScroll(QPointF contentOffset) override;
    void scrollViewDidEndDecelerating();
    void scrollViewDidEndScrollingAnimation() override;

    // The slider's actions.
    void sliderChange();
    void sliderTouchDown();
    void sliderTouchUp();

    /// The page scroll view's offset along the reading axis; 0 without one.
    double scrollPosition() const override;
    /// How far the page scrolls: its content height minus the page height, plus 44; 0
    /// without a delegate, current page, reader centre or page scroll view.
    double scrollableHeight() const override;
    /// `scrollPosition()` ÷ `scrollableHeight()`; 0 when there is nothing to scroll.
    float sliderValue() const;
    /// Puts the slider at `value` (0…1).
    void setSliderValue(double value) override;

private:
    struct SliderTarget;
    std::shared_ptr<ReaderWebView> pageScrollView() const;
    bool horizontal() const;
    void cancelPendingHide();
    void scheduleHideTimer();
    void removeSliderAnimations();
    void fadeSlider(double to, double duration, std::function<void()> completion);

    std::weak_ptr<ReaderContentViewController> m_delegate;
    bool m_visible = false;
    bool m_usingSlider = false;
    QPointer<ScrubberSlider> m_slider;
    Platform::Timer m_hideTimer;
    std::optional<double> m_scrollStart;
    std::optional<double> m_scrollDelta;
    Platform::Timer m_scrollDeltaTimer;
    std::shared_ptr<ReaderConfiguration> m_config;
    std::shared_ptr<EPUBReader> m_reader;
    QRectF m_frame;
    double m_alpha = 0;
    QVariantAnimation m_fade;
    std::function<void()> m_fadeCompletion;
    std::shared_ptr<SliderTarget> m_sliderChange;
    std::shared_ptr<SliderTarget> m_sliderTouchDown;
    std::shared_ptr<SliderTarget> m_sliderTouchUp;
};

} // namespace zEREZed
