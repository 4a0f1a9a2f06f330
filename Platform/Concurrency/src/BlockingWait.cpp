#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Platform::detail {

void waitUntilFinished(const std::function<void(std::function<void()>)>& whenFinished) {
    if (currentExecutorPointer() != nullptr) {
        throw std::logic_error("Platform::blockingWait called inside the concurrency runtime");
    }
    struct Flag {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    auto flag = std::make_shared<Flag>();
    const bool onMain = MainExecutor::isMainThread();
    whenFinished([flag, onMain] {
        {
            std::lock_guard lock(flag->mutex);
            flag->done = true;
            // Wake the GUI thread before it can see `done`: woken after, it may already have
            // left, ended the test and destroyed the application, so that Qt would delete
            // (or receive) the posted wake-up while this thread is still posting it.
            if (onMain) {
                MainExecutor::shared().wakeUp();
            }
        }
        flag->finished.notify_all();
    });
    auto isDone = [&] {
        std::lock_guard lock(flag->mutex);
        return flag->done;
    };
    if (!onMain) {
        std::unique_lock lock(flag->mutex);
        flag->finished.wait(lock, [&] { return flag->done; });
        return;
    }
    MainExecutor& main = MainExecutor::shared();
    while (!isDone()) {
        if (main.drain()) {
            continue;
        }
        if (isDone()) {
            break;
        }
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            main.waitForJobs();
        }
    }
}

} // namespace Platform::detail
