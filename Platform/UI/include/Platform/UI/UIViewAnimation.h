#pragma once

#include <Platform/Concurrency/Async.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace Platform {

/// Options of a view animation. The timing curve sits in bits 16–19, as the platform's
/// keyboard notices give it (`curve << 16`); an unknown curve eases in and out.
enum class UIViewAnimationOptions : std::uint32_t {
    none = 0,
    beginFromCurrentState = 1u << 2,
    curveEaseInOut = 0u << 16,
    curveEaseIn = 1u << 16,
    curveEaseOut = 2u << 16,
    curveLinear = 3u << 16,
};

/// Block-based view animation. `animations` runs at once; the animatable changes it makes
/// — a view's frame (also through a layout it runs), its alpha, its background colour, a
/// shape layer's stroke start and end — are recorded, the view is put back to where it was, and the values move to their
/// targets over `duration` seconds on Qt's animation timer (which a test's `TestClock`
/// drives). Values read while it runs are the in-between ones.
///
/// `completion(finished)` runs once, from the main queue: true at the end, false when every
/// view of the animation is gone before the end (nothing of those views is touched again) or
/// when a later animation of the same property took it over. Zero duration, nothing to
/// animate, or animations disabled: the targets are set at once and the completion runs with
/// true on the next turn. Main thread only.
void animate(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
             std::function<void(bool finished)> completion = {});
inline void animate(double duration, std::function<void()> animations,
                    std::function<void(bool finished)> completion = {}) {
    animate(duration, 0, UIViewAnimationOptions::none, std::move(animations), std::move(completion));
}

/// The same with a spring as the timing curve (the options' curve is not used): a damped
/// oscillator that starts at `initialVelocity` (in whole distances per second) and ends
/// exactly at the targets after `duration`. A damping ratio of 1 comes to rest without
/// overshooting; below 1 it swings past the targets and back, the more the lower the ratio;
/// above 1 it creeps in. Values in between may lie beyond the targets (alpha, colours and
/// stroke ends stay within their ranges). Everything else as above.
void animate(double duration, double delay, double dampingRatio, double initialVelocity,
             UIViewAnimationOptions options, std::function<void()> animations,
             std::function<void(bool finished)> completion = {});

/// The spring's progress (0 at the start, exactly 1 from the end on) at `fraction` of a
/// `duration` of seconds. Ratios at or below 0 damp lightly: an undamped spring never rests.
double springProgress(double dampingRatio, double initialVelocity, double duration, double fraction);

/// The awaitable form: resumes with the completion's flag.
Async<bool> animateAsync(double duration, double delay, UIViewAnimationOptions options,
                         std::function<void()> animations);

/// Runs `changes` with animation turned off (inside an animation block too).
void performWithoutAnimation(const std::function<void()>& changes);

/// The process-wide switch: off, every animation jumps to its end. Main thread.
bool areAnimationsEnabled();
void setAnimationsEnabled(bool enabled);

/// Running view animations (for tests and for code that waits for the screen to settle).
int runningAnimationCount();

namespace detail {

/// Called by the animatable setters, which set the target at once: inside an animation
/// block, records the change of `property` of `owner` (the view) from `from` to `to`, to be
/// replayed through `apply`. Outside a block: nothing.
void recordAnimatable(QObject* owner, const void* property, double from, double to,
                      std::function<void(double)> apply);
/// The same for a colour (none: clear). In between, red, green, blue and alpha move
/// together; a side without a colour is the other's colour made clear.
void recordAnimatableColor(QWidget* owner, const void* property, std::optional<QColor> from, std::optional<QColor> to,
                           std::function<void(std::optional<QColor>)> apply);
/// The same for an affine transform: translation, turn (the short way round) and the two
/// scales move separately; the end is exactly `to`.
void recordAnimatableTransform(QWidget* owner, const void* property, const QTransform& from, const QTransform& to,
                               std::function<void(const QTransform&)> apply);
/// The same for a rectangle (a frame).
void recordAnimatableRect(QWidget* owner, const void* property, QRectF from, QRectF to,
                          std::function<void(QRectF)> apply);

} // namespace detail

} // namespace Platform
