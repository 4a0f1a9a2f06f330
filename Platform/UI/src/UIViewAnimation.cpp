/*
 * Turns property changes made inside a block into timed animations. run() opens a Transaction and
 * calls the block; the recordAnimatable functions add a Track for each property reported to them,
 * and a RunningAnimation then moves the tracks together. While openTransaction is null the
 * recorders do nothing. A newer animation takes a property over from an older one through
 * drivers(), and completions go through the main queue. The shared state has no locks, so all of
 * this belongs on the GUI thread.
 */
#include <Platform/UI/UIViewAnimation.h>

#include "AnimationCapture.h"
#include "MainQueue.h"

#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/Timer.h>

#include <QCoreApplication>

#include <QEasingCurve>
#include <QRectF>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace Platform {

namespace {

// One property of one object. The property address serves only as a key, together with the owner.
// The from fields keep the first start value of a block, and a recorder uses the one that fits its
// type.
struct Track {
    QPointer<QObject> owner;
    const void* property = nullptr;
    std::function<void(double)> apply{}; // with the progress 0…1
    std::function<void()> applyStart{};
    std::function<void()> applyEnd{};
    double fromValue = 0;
    QRectF fromRect{};
    std::optional<QColor> fromColor{};
    QTransform fromTransform{};
};

struct Transaction {
    std::vector<Track> tracks;
};

// Points to a local variable of run(), so it is valid only while that call's block runs.
Transaction* openTransaction = nullptr;
// A count rather than a flag, so that nested performWithoutAnimation() calls work.
int withoutAnimation = 0;
bool enabled = true;
int running = 0;

class RunningAnimation;
// The animation that currently drives each (owner, property): a new one takes it over.
std::map<std::pair<const QObject*, const void*>, QPointer<QObject>>& drivers() {
    static std::map<std::pair<const QObject*, const void*>, QPointer<QObject>> map;
    return map;
}

// The completion is queued even when there was nothing to animate, so callers get it the same way
// in both cases.
void postCompletion(std::function<void(bool)> completion, bool finished) {
    if (!completion) {
        return;
    }
    detail::postToMainQueue([completion = std::move(completion), finished] { completion(finished); });
}

std::function<double(double)> curveOf(UIViewAnimationOptions options) {
    QEasingCurve curve;
    // The curve is held in bits 16 to 19 of the options. 0 and values without a case give ease in
    // and out.
    switch ((std::uint32_t(options) >> 16) & 0xF) {
    case 1: curve = QEasingCurve::InQuad; break;
    case 2: curve = QEasingCurve::OutQuad; break;
    case 3: curve = QEasingCurve::Linear; break;
    default: curve = QEasingCurve::InOutQuad; break;
    }
    return [curve](double fraction) { return curve.valueForProgress(fraction); };
}

/// One running animation: moves its tracks together and ends once.
class RunningAnimation : public QObject {
public:
    RunningAnimation(std::vector<Track> tracks, double duration, double delay, std::function<double(double)> curve,
                     std::function<void(bool)> completion)
        : m_tracks(std::move(tracks)), m_completion(std::move(completion)) {
        ++running;
        for (const Track& track : m_tracks) {
            const auto key = std::make_pair(static_cast<const QObject*>(track.owner.data()), track.property);
            if (auto found = drivers().find(key); found != drivers().end()) {
                // The former driver may end here, which edits the map: look it up again after.
                if (auto* previous = static_cast<RunningAnimation*>(found->second.data()); previous && previous != this) {
                    previous->release(track.owner.data(), track.property);
                }
            }
            // Registered after the release: an ending driver removes its own and dead entries, and
            // this one must stay.
            drivers()[key] = this;
            connect(track.owner.data(), &QObject::destroyed, this, [this] { ownerGone(); });
        }
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        // Seconds become whole milliseconds: 0.25 gives 250.
        m_animation.setDuration(int(std::lround(duration * 1000)));
        // The animation runs linearly through the time; the curve turns time into progress.
        m_animation.setEasingCurve(QEasingCurve::Linear);
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this, curve](const QVariant& value) {
            const double progress = curve(value.toDouble());
            for (const Track& track : m_tracks) {
                if (track.owner) {
                    track.apply(progress);
                }
            }
        });
        connect(&m_animation, &QVariantAnimation::finished, this, [this] { reachEnd(); });
        if (captured) {
            // Held at its start for an interaction controller, which moves it by hand.
            captured->push_back(this);
            // scrub() and play() act only on a paused animation, hence the start followed by a
            // pause. A captured animation ignores its delay.
            m_animation.start();
            m_animation.pause();
            m_animation.setCurrentTime(0);
        } else if (delay > 0) {
            // run() has already applied the start values, so the views wait there during the
            // delay.
            m_delay.start(std::chrono::nanoseconds(std::llround(delay * 1e9)), [this] { m_animation.start(); });
        } else {
            m_animation.start();
        }
    }


    // Moves a held animation to a part of its duration: 0.5 of 250 ms sets the time to 125 ms. The
    // curve still applies, since the time passes through valueChanged.
    void scrub(double fraction) {
        if (!m_ended && m_animation.state() == QAbstractAnimation::Paused) {
            m_animation.setCurrentTime(int(std::lround(fraction * m_animation.duration())));
        }
    }

    void play(bool forward) {
        if (m_ended || m_animation.state() != QAbstractAnimation::Paused) {
            return;
        }
        // Decides whether reachEnd() applies the start or the end values.
        m_backward = !forward;
        const int at = m_animation.currentTime();
        if ((forward && at >= m_animation.duration()) || (!forward && at <= 0)) {
            // There is no time left to run in this direction, and stop() does not emit finished,
            // so the end is reached by hand.
            m_animation.stop();
            reachEnd(); // already there
            return;
        }
        m_animation.setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_animation.resume();
    }

    // Set only while captureAnimations() runs its block; a new animation then adds itself to the
    // list instead of playing.
    static inline std::vector<QPointer<QObject>>* captured = nullptr;

private:
    // Applies the exact final values, as a curve's last step need not land on them. The completion
    // gets false if a view was destroyed or a property taken over, even though the other tracks
    // ran to their end. Playing backward to the start still counts as finished.
    void reachEnd() {
        for (const Track& track : m_tracks) {
            if (track.owner) {
                m_backward ? track.applyStart() : track.applyEnd();
            }
        }
        end(!m_lostAView && !m_takenOver);
    }

    // Gives up one property to a newer animation. The other tracks go on, but the completion will
    // report false; without any track left the animation ends now.
    void release(const QObject* owner, const void* property) {
        std::erase_if(m_tracks, [&](const Track& track) { return track.owner == owner && track.property == property; });
        m_takenOver = true;
        if (m_tracks.empty()) {
            m_animation.stop();
            end(false);
        }
    }

    void ownerGone() {
        // Set at once, so the result is right even if the animation ends before the timer below
        // fires.
        m_lostAView = true;
        // The destroyed signal comes before the QPointer clears: drop tracks by liveness later.
        QTimer::singleShot(0, this, [this] {
            std::erase_if(m_tracks, [](const Track& track) { return track.owner.isNull(); });
            if (m_tracks.empty()) {
                m_animation.stop();
                end(false);
            }
        });
    }

    // Several paths lead here, so m_ended makes sure that the count goes down and the completion
    // is posted once.
    void end(bool finished) {
        if (m_ended) {
            return;
        }
        m_ended = true;
        --running;
        for (auto it = drivers().begin(); it != drivers().end();) {
            // Removes the entries this animation still drives, and those whose animation no longer
            // exists.
            it = it->second == this || it->second.isNull() ? drivers().erase(it) : std::next(it);
        }
        // A delay still pending must not start an animation that has ended.
        m_delay.stop();
        postCompletion(std::move(m_completion), finished);
        // This may be running inside a signal of m_animation, a member, so deletion has to wait
        // for the event loop.
        deleteLater();
    }

    std::vector<Track> m_tracks;
    std::function<void(bool)> m_completion;
    QVariantAnimation m_animation;
    Timer m_delay;
    bool m_lostAView = false;
    bool m_takenOver = false;
    bool m_ended = false;
    bool m_backward = false;
};

} // namespace

namespace {

void run(double duration, double delay, std::function<double(double)> curve, std::function<void()> animations,
         std::function<void(bool finished)> completion) {
    Transaction transaction;
    Transaction* outer = openTransaction;
    // When this is false the block runs with no open transaction: its changes are not recorded,
    // and the completion reports true.
    const bool animating = enabled && withoutAnimation == 0 && duration > 0;
    // A nested animate() gets its own transaction with its own timing. The outer one is put back
    // afterwards, also when the block throws.
    openTransaction = animating ? &transaction : nullptr;
    try {
        if (animations) {
            animations();
        }
    } catch (...) {
        openTransaction = outer;
        throw;
    }
    openTransaction = outer;
    if (transaction.tracks.empty()) {
        postCompletion(std::move(completion), true);
        return;
    }
    // The block may have set the targets already. Going back to the start values keeps them from
    // showing before the first step or during a delay.
    for (const Track& track : transaction.tracks) {
        if (track.owner) {
            track.applyStart();
        }
    }
    // Nothing here owns the animation; it deletes itself in end().
    new RunningAnimation(std::move(transaction.tracks), duration, std::max(0.0, delay), std::move(curve),
                         std::move(completion));
}

} // namespace

void animate(double duration, double delay, UIViewAnimationOptions options, std::function<void()> animations,
             std::function<void(bool finished)> completion) {
    run(duration, delay, curveOf(options), std::move(animations), std::move(completion));
}

// The options are not used in this overload, as the spring supplies the curve. Its progress may
// pass 1 before it settles.
void animate(double duration, double delay, double dampingRatio, double initialVelocity, UIViewAnimationOptions,
             std::function<void()> animations, std::function<void(bool finished)> completion) {
    run(duration, delay,
        [dampingRatio, initialVelocity, duration](double fraction) {
            return springProgress(dampingRatio, initialVelocity, duration, fraction);
        },
        std::move(animations), std::move(completion));
}

Async<bool> animateAsync(double duration, double delay, UIViewAnimationOptions options,
                         std::function<void()> animations) {
    // Named, not a temporary inside the co_await (g++ 12 would destroy its captures twice).
    auto start = [duration, delay, options, animations](CheckedContinuation<bool> continuation) {
        animate(duration, delay, options, animations, [continuation](bool finished) { continuation.resume(finished); });
    };
    // The coroutine waits for the completion and returns its finished flag.
    co_return co_await withCheckedContinuation<bool>("animateAsync()", start);
}

void performWithoutAnimation(const std::function<void()>& changes) {
    // Two things are switched off: the count keeps an animate() inside the block from animating,
    // and the null transaction keeps direct changes out of an enclosing block.
    ++withoutAnimation;
    Transaction* outer = openTransaction;
    openTransaction = nullptr;
    try {
        changes();
    } catch (...) {
        openTransaction = outer;
        --withoutAnimation;
        throw;
    }
    openTransaction = outer;
    --withoutAnimation;
}

namespace detail {

// Collects the animations that the block creates, each held at its start. The list holds QPointers
// because animations delete themselves when they end. The former list is put back before
// returning, as the pointer refers to a local variable.
std::vector<QPointer<QObject>> captureAnimations(const std::function<void()>& start) {
    std::vector<QPointer<QObject>> animations;
    auto* outer = std::exchange(RunningAnimation::captured, &animations);
    try {
        start();
    } catch (...) {
        RunningAnimation::captured = outer;
        throw;
    }
    RunningAnimation::captured = outer;
    return animations;
}

void scrubAnimations(const std::vector<QPointer<QObject>>& animations, double fraction) {
    for (const auto& animation : animations) {
        if (animation) {
            // The cast needs a list from captureAnimations(), which only RunningAnimation fills.
            static_cast<RunningAnimation*>(animation.data())->scrub(fraction);
        }
    }
}

void playAnimations(const std::vector<QPointer<QObject>>& animations, bool forward) {
    for (const auto& animation : animations) {
        if (animation) {
            static_cast<RunningAnimation*>(animation.data())->play(forward);
        }
    }
}

} // namespace detail

bool areAnimationsEnabled() {
    return enabled;
}

void setAnimationsEnabled(bool value) {
    // Read when a block is run, so animations already under way go on.
    enabled = value;
}

int runningAnimationCount() {
    return running;
}

namespace detail {

namespace {

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
                  a.height() + (b.height() - a.height()) * t);
}

QColor mix(const std::optional<QColor>& from, const std::optional<QColor>& to, double t) {
    // A missing colour stands for the other one at zero alpha. Fading from none to red gives red
    // at half alpha in the middle, not a darkened red.
    const QColor a = from ? from->toRgb() : (to ? QColor::fromRgbF(to->redF(), to->greenF(), to->blueF(), 0) : QColor());
    const QColor b = to ? to->toRgb() : QColor::fromRgbF(a.redF(), a.greenF(), a.blueF(), 0);
    // A spring may carry the progress past either end; a colour stays between its two.
    t = std::clamp(t, 0.0, 1.0);
    const auto at = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(at(a.redF(), b.redF()), at(a.greenF(), b.greenF()), at(a.blueF(), b.blueF()),
                            at(a.alphaF(), b.alphaF()));
}

// An affine transform as a turn of two scales, then a move (shear is not kept).
struct Decomposed {
    double sx, sy, angle, dx, dy;
};

// The first matrix row is where the x axis goes: its length is sx and its direction the angle. The
// determinant divided by sx gives sy, which is negative for a mirrored transform. A quarter turn
// scaled by 2 has a determinant of 4, so both scales are 2.
Decomposed decompose(const QTransform& t) {
    const double sx = std::hypot(t.m11(), t.m12());
    const double angle = std::atan2(t.m12(), t.m11());
    const double sy = sx > 0 ? (t.m11() * t.m22() - t.m12() * t.m21()) / sx : t.m22();
    return {sx, sy, angle, t.dx(), t.dy()};
}

QTransform between(const QTransform& from, const QTransform& to, double t) {
    const Decomposed a = decompose(from), b = decompose(to);
    // Takes the shorter way round: from 170 to -170 degrees the difference of -340 becomes a turn
    // of 20. A whole turn therefore comes out as no turn.
    const double turn = std::remainder(b.angle - a.angle, 2 * M_PI);
    const auto at = [t](double x, double y) { return x + (y - x) * t; };
    const double sx = at(a.sx, b.sx), sy = at(a.sy, b.sy), angle = a.angle + turn * t;
    const double c = std::cos(angle), s = std::sin(angle);
    return QTransform(c * sx, s * sx, -s * sy, c * sy, at(a.dx, b.dx), at(a.dy, b.dy));
}

// Needs an open transaction. The pointer is good only until the next track is added, since the
// vector may move its elements.
Track* existingTrack(QObject* owner, const void* property) {
    for (Track& track : openTransaction->tracks) {
        if (track.owner == owner && track.property == property) {
            return &track;
        }
    }
    return nullptr;
}

} // namespace

// Records a change of a number. 0 to 10 and then 10 to 30 in one block becomes a single track from
// 0 to 30, with the latest apply function.
void recordAnimatable(QObject* owner, const void* property, double from, double to, std::function<void(double)> apply) {
    if (!openTransaction || !owner) {
        return;
    }
    if (Track* track = existingTrack(owner, property)) {
        // Changed twice in one block: the first start, the last target.
        from = track->fromValue;
    } else {
        openTransaction->tracks.push_back(Track{owner, property, {}, {}, {}, 0, {}, {}, {}});
    }
    // Looked up again, because push_back may have moved the tracks.
    Track& track = *existingTrack(owner, property);
    track.fromValue = from;
    track.apply = [apply, from, to](double t) { apply(from + (to - from) * t); };
    track.applyStart = [apply, from] { apply(from); };
    track.applyEnd = [apply, to] { apply(to); };
}

void recordAnimatableColor(QWidget* owner, const void* property, std::optional<QColor> from, std::optional<QColor> to,
                           std::function<void(std::optional<QColor>)> apply) {
    if (!openTransaction || !owner || from == to) {
        return;
    }
    if (Track* track = existingTrack(owner, property)) {
        from = track->fromColor;
    } else {
        openTransaction->tracks.push_back(Track{owner, property, {}, {}, {}, 0, {}, {}, {}});
    }
    Track& track = *existingTrack(owner, property);
    track.fromColor = from;
    // The steps use mixed colours, but the start and end below apply the optional itself, so an
    // absent colour ends up absent rather than transparent.
    track.apply = [apply, from, to](double t) { apply(mix(from, to, t)); };
    track.applyStart = [apply, from] { apply(from); };
    track.applyEnd = [apply, to] { apply(to); };
}

void recordAnimatableTransform(QWidget* owner, const void* property, const QTransform& from, const QTransform& to,
                               std::function<void(const QTransform&)> apply) {
    if (!openTransaction || !owner || from == to) {
        return;
    }
    QTransform start = from;
    if (Track* track = existingTrack(owner, property)) {
        start = track->fromTransform;
    } else {
        openTransaction->tracks.push_back(Track{owner, property, {}, {}, {}, 0, {}, {}, {}});
    }
    Track& track = *existingTrack(owner, property);
    track.fromTransform = start;
    // The steps lose any shear in between(); the start and end apply the given matrices unchanged.
    track.apply = [apply, start, to](double t) { apply(between(start, to, t)); };
    track.applyStart = [apply, start] { apply(start); };
    track.applyEnd = [apply, to] { apply(to); };
}

void recordAnimatableRect(QWidget* owner, const void* property, QRectF from, QRectF to,
                          std::function<void(QRectF)> apply) {
    if (!openTransaction || !owner) {
        return;
    }
    if (Track* track = existingTrack(owner, property)) {
        from = track->fromRect;
    } else {
        openTransaction->tracks.push_back(Track{owner, property, {}, {}, {}, 0, {}, {}, {}});
    }
    Track& track = *existingTrack(owner, property);
    track.fromRect = from;
    // The progress is not clamped here, so a spring can overshoot: at 1.1 a width going from 100
    // to 200 is 210.
    track.apply = [apply, from, to](double t) { apply(lerp(from, to, t)); };
    track.applyStart = [apply, from] { apply(from); };
    track.applyEnd = [apply, to] { apply(to); };
}

} // namespace detail

} // namespace Platform
