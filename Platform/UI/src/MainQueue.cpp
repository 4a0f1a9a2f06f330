#include "MainQueue.h"

namespace Platform::detail {

Q_LOGGING_CATEGORY(uiLog, "Platform.UI")

void postToMainQueue(std::function<void()> job) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

} // namespace Platform::detail
