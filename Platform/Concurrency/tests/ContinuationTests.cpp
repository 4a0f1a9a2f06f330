/*
 * Checks continuations, which let a coroutine wait for a callback: the given function receives
 * one, and the coroutine goes on when it is resumed with a value or an error. Resuming twice or
 * dropping it unresumed is misuse, which goes to the installed reporter. `ReporterScope` replaces
 * that reporter with one that collects messages, and puts the former one back at its end.
 */
#include "TestSupport.h"

#include <Platform/Error.h>

#include <gtest/gtest.h>

#include <thread>

using namespace Platform;

namespace {

struct ReporterScope {
    // List and mutex are shared with the reporter's lambda, which captures copies of the pointers
    // and not `this`, so a report arriving from another thread does not depend on this object's
    // lifetime.
    std::shared_ptr<std::vector<QString>> reports = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    ContinuationMisuseReporter previous;
    ReporterScope() {
        previous = setContinuationMisuseReporter([reports = reports, mutex = mutex](const QString& message) {
            std::lock_guard lock(*mutex);
            reports->push_back(message);
        });
    }
    ~ReporterScope() { setContinuationMisuseReporter(previous); }
    std::vector<QString> read() {
        std::lock_guard lock(*mutex);
        return *reports;
    }
};

struct ContinuationActor : GlobalActor<ContinuationActor> {};

} // namespace

TEST(Continuation, ResumedFromAnotherThreadContinuesOnItsOwnExecutor) {
    auto task = Task<std::pair<int, bool>>::on(ContinuationActor::shared(), []() -> Async<std::pair<int, bool>> {
        const int value = co_await withCheckedContinuation<int>([](CheckedContinuation<int> continuation) {
            std::thread([continuation] { continuation.resume(42); }).detach();
        }); // a lambda without captures may be written inside co_await
        // Evaluated after the wait, so it tells whether the coroutine came back to its actor or
        // went on in the resuming thread.
        co_return std::pair{value, ContinuationActor::shared().isCurrent()};
    });
    EXPECT_EQ(blockingWait(task), std::pair(42, true));
}

TEST(Continuation, ThrowingContinuationRethrowsTheGivenError) {
    auto operation = []() -> Async<int> {
        co_return co_await withCheckedThrowingContinuation<int>(
            [](CheckedThrowingContinuation<int> continuation) { continuation.resumeThrowing(std::runtime_error("x")); });
    };
    EXPECT_THROW(blockingWait(operation()), std::runtime_error);
}

TEST(Continuation, ResumingTwiceIsReportedAndIgnored) {
    ReporterScope reporter;
    auto operation = []() -> Async<int> {
        co_return co_await withCheckedContinuation<int>("twice()", [](CheckedContinuation<int> continuation) {
            continuation.resume(1);
            continuation.resume(2);
        });
    };
    // The first resume decides the result; the 2 is dropped.
    EXPECT_EQ(blockingWait(operation()), 1);
    // The second resume may come after the awaiting coroutine has already gone on.
    ASSERT_TRUE(eventually([&] { return reporter.read().size() == 1; }));
    EXPECT_EQ(reporter.read()[0], "twice() tried to resume its continuation more than once");
}

TEST(Continuation, DroppingItWithoutResumingIsReportedAndEndsTheWaitWithCancellation) {
    ReporterScope reporter;
    auto task = Task<void>::detached([]() -> Async<void> {
        // The empty function lets its continuation go unresumed, so nothing else could end this
        // wait.
        co_await withCheckedContinuation<void>("never()", [](CheckedContinuation<void>) {});
    });
    EXPECT_THROW(blockingWait(task), CancellationError);
    // Read without polling: the report has to be made before the wait ends with its error.
    ASSERT_EQ(reporter.read().size(), 1u);
    EXPECT_EQ(reporter.read()[0], "never() leaked its continuation without resuming it");
}
