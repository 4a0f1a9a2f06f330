#pragma once

// For tests only: virtual time for everything that runs on `Platform::Clock`.

#include <Platform/Concurrency/Clock.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

namespace Platform::Testing {

/// While it lives, `Platform::Clock` stands still and moves only when the test advances it:
/// `sleep`, the runtime's timers, `Platform::Timer` and Qt's animations
/// (`QVariantAnimation` and the rest, through an animation driver of its own) all run on
/// it. One at a time in a process; made, advanced and destroyed by synchronous test code,
/// never inside the runtime.
///
///     Platform::Testing::TestClock clock;
///     auto task = Platform::Task<void>::detached([] { return Platform::sleep(2.0); });
///     ASSERT_TRUE(eventually([&] { return clock.pendingTimers() == 1; })); // it sleeps now
///     clock.advance(2s);                                                   // it wakes
///
/// A sleep starts counting when the sleeper reaches it: wait for it to be pending (an
/// event, not a duration) before advancing past its deadline.
class TestClock {
public:
    /// Freezes the clock at its present time. Throws std::logic_error when another
    /// `TestClock` lives. Made on the main thread of a Qt application, it also drives Qt's
    /// animations of that thread.
    TestClock();
    /// Real time resumes from the time reached; the clock never goes back.
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    /// Moves time forward by `duration`. Every sleeper and timer whose deadline falls within
    /// it fires, in deadline order, with the clock at its own deadline (those scheduled
    /// meanwhile included, so a repeating timer ticks every time it is due). Sleepers
    /// resume on their executors as usual. Called on the main thread, it also runs the main
    /// actor's jobs and steps Qt's animations after each firing and at the end, so that
    /// main-actor work sees the time it was due. Throws std::logic_error inside the runtime.
    void advance(std::chrono::nanoseconds duration);

    /// `advance` to the earliest pending deadline (none: nothing happens); returns whether
    /// there was one.
    bool advanceToNextDeadline();

    Clock::time_point now() const;
    /// Sleepers and timers waiting for a finite deadline (sleeps until cancellation excluded).
    std::size_t pendingTimers() const;
    /// Time left until the earliest finite deadline.
    std::optional<std::chrono::nanoseconds> timeToNextDeadline() const;

private:
    struct AnimationDriver;
    void afterEachFiring();
    std::unique_ptr<AnimationDriver> m_animations;
};

} // namespace Platform::Testing
