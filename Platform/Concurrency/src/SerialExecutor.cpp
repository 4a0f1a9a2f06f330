#include <Platform/Concurrency/SerialExecutor.h>
#include <Platform/Concurrency/ThreadPool.h>

namespace Platform {

namespace {
// Jobs run per turn on the pool before the executor queues itself again, so that a busy
// actor does not keep a pool thread from the other queued work.
constexpr int kJobsPerTurn = 32;
} // namespace

std::shared_ptr<SerialExecutor> SerialExecutor::make() { return std::make_shared<SerialExecutor>(); }

SerialExecutor::SerialExecutor() = default;

void SerialExecutor::enqueue(detail::Job job) {
    const TaskPriority priority = job.priority;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_scheduled) {
            return;
        }
        m_scheduled = true;
    }
    auto self = std::static_pointer_cast<SerialExecutor>(shared_from_this());
    ThreadPool::shared().enqueue(detail::Job{{}, [self] { self->drain(); }, nullptr, priority});
}

void SerialExecutor::drain() {
    for (int turn = 0; turn < kJobsPerTurn; ++turn) {
        detail::Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_scheduled = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.run(*this);
    }
    TaskPriority priority = TaskPriority::medium;
    {
        std::lock_guard lock(m_mutex);
        if (m_jobs.empty()) {
            m_scheduled = false;
            return;
        }
        priority = m_jobs.front().priority;
    }
    auto self = std::static_pointer_cast<SerialExecutor>(shared_from_this());
    ThreadPool::shared().enqueue(detail::Job{{}, [self] { self->drain(); }, nullptr, priority});
}

} // namespace Platform
