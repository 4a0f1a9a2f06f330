#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <functional>

namespace Platform::detail {

Q_DECLARE_LOGGING_CATEGORY(uiLog)

/// Debug builds stop when UI code runs off the GUI thread.
inline void assertMainThread() {
    Q_ASSERT_X(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(),
               "Platform::UI", "UI code runs on the main thread only");
}

/// Runs `job` from the main thread's event loop, after the current event. Any thread.
void postToMainQueue(std::function<void()> job);

} // namespace Platform::detail
