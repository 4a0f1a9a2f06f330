#include <Utilities/DelegatedTask.h>

#include <Fundrel/TaskCancellation.h>

#include <Platform/Concurrency/Cancellation.h>
#include <Platform/Concurrency/Continuation.h>
#include <Platform/Concurrency/ThreadPool.h>
#include <Platform/Error.h>

namespace Utilities {

DelegatedTask::~DelegatedTask() { cancel(); }

std::shared_ptr<DelegatedTask> DelegatedTask::make() { return std::make_shared<DelegatedTask>(Passkey{}); }

Platform::Async<void> DelegatedTask::taskCompletion(double timeOut) {
    auto self = shared_from_this();
    // The test for an earlier end and the installation of the waiter are one step under
    // the lock, and the time-out starts only once the waiter is installed: a completion,
    // a cancellation or an immediate time-out can no longer slip in between and be lost.
    auto wait = [self, timeOut](Platform::CheckedThrowingContinuation<void> continuation) {
        std::function<void(bool)> replaced;
        {
            std::unique_lock lock(self->m_mutex);
            if (self->m_completed || self->m_cancelled) {
                lock.unlock();
                continuation.resume();
                return;
            }
            replaced = std::exchange(self->m_completion, [continuation](bool completed) {
                if (completed) {
                    continuation.resume();
                } else {
                    continuation.resumeThrowing(Platform::CancellationError());
                }
            });
        }
        if (replaced) {
            replaced(false); // a second wait must not leave the first one waiting for ever
        }
        self->startTimeOut(timeOut);
    };
    co_await Platform::withCheckedThrowingContinuation<void>("taskCompletion(timeOut:)", wait);
}

void DelegatedTask::startTimeOut(double timeOut) {
    std::weak_ptr<DelegatedTask> weakSelf = weak_from_this();
    auto body = [weakSelf, timeOut]() -> Platform::Async<void> {
        try {
            co_await Fundrel::sleep(timeOut);
        } catch (const Platform::CancellationError&) {
            co_return;
        }
        if (Platform::isCurrentTaskCancelled()) {
            co_return;
        }
        if (auto self = weakSelf.lock()) {
            self->cancel();
        }
    };
    m_timeOutTaskStorage->store(Platform::Task<void>::on(Platform::ThreadPool::shared(), body));
    // A completion that came before the store would have found no time-out to cancel;
    // this request follows the store, so the time-out cannot outlive the wait.
    std::lock_guard lock(m_mutex);
    if (m_completed || m_cancelled) {
        m_timeOutTaskStorage->cancel();
    }
}

void DelegatedTask::complete() { finish(true); }

void DelegatedTask::cancel() { finish(false); }

void DelegatedTask::finish(bool completed) {
    m_timeOutTaskStorage->cancel();
    std::function<void(bool)> completion;
    {
        std::lock_guard lock(m_mutex);
        completion = std::exchange(m_completion, nullptr);
        (completed ? m_completed : m_cancelled) = true;
    }
    if (completion) {
        completion(completed);
    }
}

bool DelegatedTask::isCompleted() const {
    std::lock_guard lock(m_mutex);
    return m_completed;
}

bool DelegatedTask::isCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace Utilities
