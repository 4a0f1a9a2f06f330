/*
 * Checks two ways of passing values on: an `AsyncStream`, from which a consumer task pulls what a
 * continuation yields, and `Published` and `PassthroughSubject`, which call their subscribers. An
 * empty optional from `next()` marks a stream's end, whether by `finish()`, cancellation or loss
 * of the last continuation. A subscription ends with its `Cancellable` token.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(AsyncStream, GivesBufferedValuesInOrderThenEndsWhenFinished) {
    auto [stream, continuation] = AsyncStream<int>::makeStream();
    continuation.yield(1);
    continuation.yield(2);
    auto consumer = Task<std::vector<int>>::detached([stream = std::move(stream)]() mutable -> Async<std::vector<int>> {
        std::vector<int> values;
        // Tests the optional and not the number in it, so a yielded 0 would not end the loop.
        while (auto value = co_await stream.next()) {
            values.push_back(*value);
        }
        co_return values;
    });
    // The consumer may be waiting already or not yet started; the order of values is the same.
    continuation.yield(3);
    continuation.finish();
    // Comes after `finish()`, so it is dropped.
    continuation.yield(4);
    EXPECT_EQ(blockingWait(consumer), (std::vector<int>{1, 2, 3}));
}

TEST(AsyncStream, CancellingTheConsumerEndsItsWait) {
    auto [stream, continuation] = AsyncStream<int>::makeStream();
    auto consumer = Task<bool>::detached([stream = std::move(stream)]() mutable -> Async<bool> {
        co_return !(co_await stream.next()).has_value();
    });
    consumer.cancel();
    EXPECT_TRUE(blockingWait(consumer));
}

TEST(AsyncStream, EndsWhenEveryContinuationIsGone) {
    auto pair = AsyncStream<int>::makeStream();
    auto consumer = Task<bool>::detached([stream = std::move(pair.stream)]() mutable -> Async<bool> {
        co_return !(co_await stream.next()).has_value();
    });
    { auto dropped = std::move(pair.continuation); }
    // With the only continuation destroyed, nothing could yield or finish any more, and the wait
    // must end by itself.
    EXPECT_TRUE(blockingWait(consumer));
}

TEST(Published, CallsSubscribersWithTheCurrentValueAndEveryAssignmentUntilCancelled) {
    Published<int> property(1);
    std::vector<int> seen;
    {
        // Calls the subscriber at once with the current value, which gives the leading 1.
        Cancellable token = property.sink([&](const int& value) { seen.push_back(value); });
        property = 2;
        property.set(3);
    }
    // The token died with the block, so this value is stored but not seen.
    property = 4;
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(property.value(), 4);
}

TEST(PassthroughSubject, SendsOnlyLaterValuesToLiveSubscribers) {
    PassthroughSubject<QString> subject;
    subject.send("before");
    std::vector<QString> first;
    std::vector<QString> second;
    Cancellable a = subject.sink([&](const QString& value) { first.push_back(value); });
    Cancellable b = subject.sink([&](const QString& value) { second.push_back(value); });
    subject.send("one");
    b.cancel();
    subject.send("two");
    EXPECT_EQ(first, (std::vector<QString>{"one", "two"}));
    EXPECT_EQ(second, (std::vector<QString>{"one"}));
    // Assigning an empty token ends the subscription the old one held, as `cancel()` did for the
    // other.
    a = Cancellable();
    EXPECT_FALSE(subject.hasSubscribers());
}
