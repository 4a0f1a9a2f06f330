#include <Platform/Concurrency/ThreadPool.h>

#include <algorithm>
#include <system_error>

namespace Platform {

namespace {

std::size_t levelOf(TaskPriority priority) {
    const auto value = static_cast<int>(priority);
    if (value >= static_cast<int>(TaskPriority::high)) {
        return 0;
    }
    if (value >= static_cast<int>(TaskPriority::medium)) {
        return 1;
    }
    if (value >= static_cast<int>(TaskPriority::low)) {
        return 2;
    }
    return 3;
}

} // namespace

ThreadPool& ThreadPool::shared() {
    // Kept for the life of the process: jobs may still be queued while static objects
    // are destroyed at exit.
    static std::shared_ptr<ThreadPool>* pool = new std::shared_ptr<ThreadPool>(
        std::make_shared<ThreadPool>(std::max(2u, std::thread::hardware_concurrency())));
    return **pool;
}

ThreadPool::ThreadPool(unsigned threadCount) : m_maximumThreads(std::max(1u, threadCount)) {
    m_threads.reserve(m_maximumThreads);
}

unsigned ThreadPool::startedThreadCount() const {
    std::lock_guard lock(m_mutex);
    return unsigned(m_threads.size());
}

bool ThreadPool::isIdle() const {
    std::lock_guard lock(m_mutex);
    return m_queued == 0 && m_idle == m_threads.size();
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) {
        thread.join();
    }
}

void ThreadPool::enqueue(detail::Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_queues[levelOf(job.priority)].push_back(std::move(job));
        ++m_queued;
        // Every queued job has a free thread to take it, or one more is started: as many jobs
        // run at once as with every thread started up front. The new thread takes the lock
        // (and a job) once this returns.
        if (m_queued > m_idle && m_threads.size() < m_maximumThreads && !m_stopping) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // The system has no thread to give: the started ones take the job in turn.
                if (m_threads.empty()) {
                    throw;
                }
            }
        }
    }
    m_wake.notify_one();
}

void ThreadPool::work() {
    for (;;) {
        detail::Job job;
        {
            std::unique_lock lock(m_mutex);
            auto queue = m_queues.end();
            ++m_idle;
            m_wake.wait(lock, [&] {
                queue = std::find_if(m_queues.begin(), m_queues.end(), [](const auto& q) { return !q.empty(); });
                return queue != m_queues.end() || m_stopping;
            });
            --m_idle;
            if (queue == m_queues.end()) {
                return;
            }
            job = std::move(queue->front());
            queue->pop_front();
            --m_queued;
        }
        job.run(*this);
    }
}

} // namespace Platform
