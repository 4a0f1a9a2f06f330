#include <Utilities/ConcurrencyLimiter.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/Testing.h>

#include <gtest/gtest.h>

#include <mutex>

using Platform::Async;
using Platform::Task;
using Platform::Testing::eventually;
using Platform::Testing::Gate;
using Utilities::ConcurrencyLimiter;

namespace {

/// Records what the operations did, from any thread, in order. (A std::vector, not a
/// shared QList: a Qt container detaching inside Qt's uninstrumented library looks like a
/// race to ThreadSanitizer.)
class Journal {
public:
    void add(QString entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    QStringList entries() const {
        std::lock_guard lock(m_mutex);
        return QStringList(m_entries.begin(), m_entries.end());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_entries;
};

/// Starts a caller that runs, through `limiter`, an operation logging its start, waiting
/// for `gate` and logging its end.
Task<int> startCaller(const std::shared_ptr<ConcurrencyLimiter>& limiter, std::shared_ptr<Journal> journal,
                      QString name, Gate gate, bool fails = false) {
    auto caller = [limiter, journal, name, gate, fails]() -> Async<int> {
        auto operation = [journal, name, gate, fails]() -> Async<int> {
            journal->add("start " + name);
            co_await gate.wait();
            journal->add("end " + name);
            if (fails) {
                throw std::runtime_error("operation failed");
            }
            co_return name.size();
        };
        co_return co_await limiter->run(operation);
    };
    return Task<int>::detached(caller);
}

int inflight(const std::shared_ptr<ConcurrencyLimiter>& limiter) { return Platform::blockingWait(limiter->inflightCount()); }
int pending(const std::shared_ptr<ConcurrencyLimiter>& limiter) { return Platform::blockingWait(limiter->pendingCount()); }

} // namespace

TEST(ConcurrencyLimiter, WithWidthOneCallersRunOneAtATimeInArrivalOrder) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(1);
    auto journal = std::make_shared<Journal>();
    Gate gates[3];
    std::vector<Task<int>> callers;
    for (int i = 0; i < 3; ++i) {
        callers.push_back(startCaller(limiter, journal, QString::number(i), gates[i]));
        ASSERT_TRUE(eventually([&] { return inflight(limiter) == 1 && pending(limiter) == i; }));
    }
    for (int i = 2; i >= 0; --i) { // opening in reverse changes nothing: arrival order rules
        gates[i].open();
    }
    for (auto& caller : callers) {
        EXPECT_EQ(Platform::blockingWait(caller), 1);
    }
    EXPECT_EQ(journal->entries(), (QStringList{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2"}));
    EXPECT_EQ(inflight(limiter), 0);
    EXPECT_EQ(pending(limiter), 0);
}

TEST(ConcurrencyLimiter, AFreedSlotGoesToTheWaitingCallerNotToANewcomer) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(1);
    auto journal = std::make_shared<Journal>();
    Gate first;
    Gate waiting;
    auto a = startCaller(limiter, journal, "a", first);
    ASSERT_TRUE(eventually([&] { return inflight(limiter) == 1; }));
    auto b = startCaller(limiter, journal, "b", waiting);
    ASSERT_TRUE(eventually([&] { return pending(limiter) == 1; }));
    first.open();
    Platform::blockingWait(a);
    // The slot went from a to b in one step: a newcomer finds it taken.
    auto c = startCaller(limiter, journal, "c", waiting);
    ASSERT_TRUE(eventually([&] { return pending(limiter) == 1; }));
    EXPECT_EQ(inflight(limiter), 1);
    waiting.open();
    Platform::blockingWait(b);
    Platform::blockingWait(c);
    EXPECT_EQ(journal->entries(), (QStringList{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

TEST(ConcurrencyLimiter, AFailingOperationGivesItsSlotBackBeforeItsErrorReachesTheCaller) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(1);
    auto journal = std::make_shared<Journal>();
    Gate failGate;
    Gate nextGate;
    auto failing = startCaller(limiter, journal, "failing", failGate, true);
    ASSERT_TRUE(eventually([&] { return inflight(limiter) == 1; }));
    auto next = startCaller(limiter, journal, "next", nextGate);
    ASSERT_TRUE(eventually([&] { return pending(limiter) == 1; }));
    failGate.open();
    EXPECT_THROW(Platform::blockingWait(failing), std::runtime_error);
    EXPECT_EQ(pending(limiter), 0); // handed over before the error was delivered
    ASSERT_TRUE(eventually([&] { return journal->entries().contains("start next"); }));
    nextGate.open();
    EXPECT_EQ(Platform::blockingWait(next), 4);
}

TEST(ConcurrencyLimiter, ACancelledWaiterStartsOutsideTheLimitAndTheCountBalancesBack) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(1);
    auto journal = std::make_shared<Journal>();
    Gate holder;
    Gate cancelledGate;
    auto a = startCaller(limiter, journal, "a", holder);
    ASSERT_TRUE(eventually([&] { return inflight(limiter) == 1; }));
    auto b = startCaller(limiter, journal, "b", cancelledGate);
    ASSERT_TRUE(eventually([&] { return pending(limiter) == 1; }));
    b.cancel();
    ASSERT_TRUE(eventually([&] { return journal->entries().contains("start b"); }));
    EXPECT_EQ(journal->entries(), (QStringList{"start a", "start b"})); // both in flight
    cancelledGate.open();
    EXPECT_EQ(Platform::blockingWait(b), 1);
    holder.open();
    EXPECT_EQ(Platform::blockingWait(a), 1);
    EXPECT_EQ(inflight(limiter), 0);
    EXPECT_EQ(pending(limiter), 0);
}

TEST(ConcurrencyLimiter, AWidthOfNLetsNOperationsStartWithoutWaiting) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(3);
    auto journal = std::make_shared<Journal>();
    Gate gate;
    std::vector<Task<int>> callers;
    for (int i = 0; i < 4; ++i) {
        callers.push_back(startCaller(limiter, journal, QString::number(i), gate));
    }
    ASSERT_TRUE(eventually([&] { return journal->entries().size() == 3; }));
    EXPECT_EQ(inflight(limiter), 3);
    EXPECT_EQ(pending(limiter), 1);
    gate.open();
    for (auto& caller : callers) {
        Platform::blockingWait(caller);
    }
    EXPECT_EQ(inflight(limiter), 0);
}
