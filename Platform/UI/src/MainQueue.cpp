#include "MainQueue.h"

#include <QObject>

#include <mutex>
#include <utility>

namespace Platform::detail {

Q_LOGGING_CATEGORY(uiLog, "Platform.UI")

namespace {

// Jobs go to a receiver of our own, not to the application object. A job may hold view
// controllers, and so widgets: when the application ends, Qt deletes the events still queued
// for the application under its event-queue lock and after the widget machinery is gone,
// where a widget's destructor hangs or crashes. A post routine (run first thing in the
// application's destructor) drops the jobs still waiting while widgets can still go.
std::mutex receiverMutex;
QObject* receiver = nullptr;

void dropWaitingJobs() {
    QObject* ending = nullptr;
    {
        const std::lock_guard lock(receiverMutex);
        ending = std::exchange(receiver, nullptr);
    }
    if (ending) {
        // Outside the lock: a job going now may post another one (it gets a new receiver,
        // whose post routine runs next).
        QCoreApplication::removePostedEvents(ending);
        delete ending;
    }
}

} // namespace

void postToMainQueue(std::function<void()> job) {
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        return; // the application has ended: nothing would run the job
    }
    // Posted under the lock, so that the receiver cannot be dropped in between.
    const std::lock_guard lock(receiverMutex);
    if (!receiver) {
        receiver = new QObject;
        receiver->moveToThread(QCoreApplication::instance()->thread());
        qAddPostRoutine(&dropWaitingJobs);
    }
    QMetaObject::invokeMethod(receiver, std::move(job), Qt::QueuedConnection);
}

} // namespace Platform::detail
