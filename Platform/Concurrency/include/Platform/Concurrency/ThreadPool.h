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
class ThreadPool final : public Executor {
public:
    /// The process's pool, made on first use and kept for the life of the process.
    static ThreadPool& shared();

    /// A pool of its own (tests); use `std::make_shared`. Its destructor finishes the
    /// queued jobs and joins the threads.
    explicit ThreadPool(unsigned threadCount);
    ~ThreadPool() override;

    void enqueue(detail::Job job) override;
    unsigned threadCount() const noexcept { return unsigned(m_threads.size()); }

private:
    void work();

    static constexpr std::size_t kLevels = 4;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<std::deque<detail::Job>, kLevels> m_queues;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace Platform
