#include <Platform/Concurrency/MainActor.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <unistd.h>

namespace Platform {

MainExecutor& MainExecutor::shared() {
    static std::shared_ptr<MainExecutor>* executor =
        new std::shared_ptr<MainExecutor>(std::make_shared<MainExecutor>());
    return **executor;
}

bool MainExecutor::isMainThread() noexcept {
    // The GUI thread is the process's initial thread, whose thread id is the process id.
    return gettid() == getpid();
}

void MainExecutor::enqueue(detail::Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_wakePosted) {
            m_wakePosted = true;
            askQtToDrain();
        }
    }
    m_jobsQueued.notify_all();
}

void MainExecutor::askQtToDrain() {
    // Only a wake-up goes through Qt's event queue; the jobs stay in ours. It is posted
    // under our mutex, which the GUI thread takes before Qt deletes the event: so
    // ThreadSanitizer, blind to Qt's own locking, still sees the event's life ordered.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, [] { MainExecutor::shared().drain(); }, Qt::QueuedConnection);
    }
}

bool MainExecutor::drain() {
    if (!isMainThread()) {
        return false; // main-actor jobs never run anywhere else
    }
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        m_wakePosted = false;
        count = m_jobs.size();
    }
    // One job at a time, so that a job that turns the event loop leaves the rest in order.
    bool ran = false;
    for (std::size_t i = 0; i < count; ++i) {
        detail::Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.run(*this);
        ran = true;
    }
    return ran;
}

void MainExecutor::waitForJobs() {
    std::unique_lock lock(m_mutex);
    m_jobsQueued.wait(lock, [&] { return !m_jobs.empty() || m_wokenUp; });
    m_wokenUp = false;
}

void MainExecutor::wakeUp() {
    {
        std::lock_guard lock(m_mutex);
        m_wokenUp = true;
        if (!m_wakePosted) {
            m_wakePosted = true;
            askQtToDrain();
        }
    }
    m_jobsQueued.notify_all();
}

} // namespace Platform
