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

/// A limiter of width 1 whose slot caller "a" holds while caller "b" waits.
struct HolderAndWaiter {
    std::shared_ptr<ConcurrencyLimiter> limiter = std::make_shared<ConcurrencyLimiter>(1);
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Gate holderGate;
    Gate waiterGate;
    Task<int> holder;
    Task<int> waiter;

    explicit HolderAndWaiter(bool holderFails = false) {
        holder = startCaller(limiter, journal, "a", holderGate, holderFails);
        EXPECT_TRUE(eventually([&] { return inflight(limiter) == 1; }));
        waiter = startCaller(limiter, journal, "b", waiterGate);
        EXPECT_TRUE(eventually([&] { return pending(limiter) == 1; }));
    }
};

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
    HolderAndWaiter limited;
    limited.holderGate.open();
    Platform::blockingWait(limited.holder);
    // The slot went from a to b in one step: a newcomer finds it taken.
    auto c = startCaller(limited.limiter, limited.journal, "c", limited.waiterGate);
    ASSERT_TRUE(eventually([&] { return pending(limited.limiter) == 1; }));
    EXPECT_EQ(inflight(limited.limiter), 1);
    limited.waiterGate.open();
    Platform::blockingWait(limited.waiter);
    Platform::blockingWait(c);
    EXPECT_EQ(limited.journal->entries(), (QStringList{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

TEST(ConcurrencyLimiter, AFailingOperationGivesItsSlotBackBeforeItsErrorReachesTheCaller) {
    HolderAndWaiter limited(true);
    limited.holderGate.open();
    EXPECT_THROW(Platform::blockingWait(limited.holder), std::runtime_error);
    EXPECT_EQ(pending(limited.limiter), 0); // handed over before the error was delivered
    ASSERT_TRUE(eventually([&] { return limited.journal->entries().contains("start b"); }));
    limited.waiterGate.open();
    EXPECT_EQ(Platform::blockingWait(limited.waiter), 1);
}

TEST(ConcurrencyLimiter, ACancelledWaiterStartsOutsideTheLimitAndTheCountBalancesBack) {
    HolderAndWaiter limited;
    limited.waiter.cancel();
    ASSERT_TRUE(eventually([&] { return limited.journal->entries().contains("start b"); }));
    EXPECT_EQ(limited.journal->entries(), (QStringList{"start a", "start b"})); // both in flight
    limited.waiterGate.open();
    EXPECT_EQ(Platform::blockingWait(limited.waiter), 1);
    limited.holderGate.open();
    EXPECT_EQ(Platform::blockingWait(limited.holder), 1);
    EXPECT_EQ(inflight(limited.limiter), 0);
    EXPECT_EQ(pending(limited.limiter), 0);
}

TEST(ConcurrencyLimiter, AWidthOfNLetsNOperationsStartWithoutWaiting) {
    auto limiter = std::make_shared<ConcurrencyLimiter>(3);
    auto journal = std::make_shared<Journal>();
    Gate gate;
    std::vector<Task<int>> callers;
    for (int i = 0; i < 4; ++i) {
        callers.push_back(startCaller(limiter, journal, QString::number(i), gate));
    }
    // Three started; the fourth caller (a task of its own, which may reach the limiter only
    // after them) waits.
    ASSERT_TRUE(eventually([&] { return journal->entries().size() == 3 && pending(limiter) == 1; }));
    EXPECT_EQ(inflight(limiter), 3);
    EXPECT_EQ(journal->entries().size(), 3);
    gate.open();
    for (auto& caller : callers) {
        Platform::blockingWait(caller);
    }
    EXPECT_EQ(inflight(limiter), 0);
}
