#pragma once

#include <Platform/Concurrency/Executor.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

/// The cooperative thread pool: as many threads as cores (at least two). Jobs of a higher
/// priority run first; among equals, in arrival order. Code running here must not block
/// for long: a blocked pool thread is a thread lost to every task.
///
/// Threads are started as work needs them: a job queued while no started thread is free to
/// take it starts one more, up to the pool's size. A short-lived process (a thumbnailer that
/// runs one task) so starts one thread, not one per core.
class ThreadPool final : public Executor {
public:
    /// The process's pool, made on first use and kept for the life of the process.
    static ThreadPool& shared();

    /// A pool of its own (tests) of at most `threadCount` threads (at least one); use
    /// `std::make_shared`. Its destructor finishes the queued jobs and joins the threads.
    explicit ThreadPool(unsigned threadCount);
    ~ThreadPool() override;

    void enqueue(detail::Job job) override;
    /// The most threads the pool runs at once.
    unsigned threadCount() const noexcept { return m_maximumThreads; }
    /// The threads started so far (never more than `threadCount()`). Any thread.
    unsigned startedThreadCount() const;
    /// No job is queued or running at this moment (a job that queues another before it ends
    /// leaves no idle moment between them). Any thread.
    bool isIdle() const;

private:
    void work();

    static constexpr std::size_t kLevels = 4;
    const unsigned m_maximumThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<std::deque<detail::Job>, kLevels> m_queues;
    bool m_stopping = false;
    std::size_t m_queued = 0;   // jobs in the queues
    std::size_t m_idle = 0;     // started threads waiting for a job
    std::vector<std::thread> m_threads;
};

} // namespace Platform
