/*
 * Checks how a sleep in seconds becomes nanoseconds and how cancellation travels through sleeping
 * and awaiting tasks. Sleeps of 1e12 seconds stand for work that cannot finish during a test, so
 * those tasks end by being cancelled. blockingWait brings each outcome back to the test thread, as
 * a normal return or as a thrown error.
 */
#include <Fundrel/TaskCancellation.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;

TEST(TaskCancellation, SleepDurationTruncatesSecondsToNanosecondsAndClampsTheRest) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        std::chrono::nanoseconds expected;
    } cases[] = {
        {0.5, 500'000'000ns},
        {1.0000000019, 1'000'000'001ns},
        {0.0, 0ns},
        {-1.0, 0ns},
        {-inf, 0ns},
        {std::nan(""), 0ns},
        {1e12, std::chrono::nanoseconds::max()},
        {inf, std::chrono::nanoseconds::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Fundrel::sleepDuration(c.seconds), c.expected) << c.seconds;
    }
}

TEST(TaskCancellation, SleepThrowsOnlyTheCancellationError) {
    // Returning at all is the check here: an exception from either sleep would fail the test.
    Platform::blockingWait(Fundrel::sleep(0.001));
    Platform::blockingWait(Fundrel::sleep(std::nan("")));
    auto sleeper = Platform::Task<void>::detached([] { return Fundrel::sleep(1e12); });
    sleeper.cancel();
    EXPECT_THROW(Platform::blockingWait(sleeper), Platform::CancellationError);
}

TEST(TaskCancellation, CancellableValueCancelsTheAwaitedTaskThenCallsOnCancel) {
    // A detached task does not inherit the waiter's cancellation, so it can reach this one only
    // through cancellableValue.
    auto awaited = Platform::Task<int>::detached([]() -> Platform::Async<int> {
        co_await Fundrel::sleep(1e12); // until cancelled
        co_return 1;
    });
    auto order = std::make_shared<std::vector<std::string>>();
    auto waiter = Platform::Task<int>::detached([awaited, order]() -> Platform::Async<int> {
        // The flag is read when the callback runs, so a single "after cancel" entry proves both
        // the order and that it ran once.
        auto onCancel = [awaited, order] { order->push_back(awaited.isCancelled() ? "after cancel" : "before cancel"); };
        co_return co_await Fundrel::cancellableValue(awaited, onCancel);
    });
    waiter.cancel();
    EXPECT_THROW(Platform::blockingWait(waiter), Platform::CancellationError);
    EXPECT_TRUE(awaited.isCancelled());
    EXPECT_EQ(*order, std::vector<std::string>{"after cancel"});
}
