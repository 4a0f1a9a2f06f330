#pragma once

#include <Platform/Concurrency/Executor.h>

#include <deque>
#include <memory>
#include <mutex>

namespace Platform {

/// Runs one job at a time, in arrival order, on the cooperative pool: the executor of a
/// global actor or of an actor object. An actor is free while its coroutine is suspended,
/// so other work may run on it at every `co_await` (actors are re-entrant at awaits).
class SerialExecutor final : public Executor {
public:
    /// A new serial executor; its jobs run on the shared pool.
    static std::shared_ptr<SerialExecutor> make();

    SerialExecutor();
    void enqueue(detail::Job job) override;

private:
    void drain();

    std::mutex m_mutex;
    std::deque<detail::Job> m_jobs;
    bool m_scheduled = false;
};

} // namespace Platform
