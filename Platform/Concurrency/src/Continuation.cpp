/*
 * Hands continuation misuse messages to one replaceable reporter, guarded by a mutex, or logs them
 * as critical when none is set.
 */
#include <Platform/Concurrency/Continuation.h>

#include <QDebug>

#include <mutex>

namespace Platform {

namespace {
std::mutex g_reporterMutex;
ContinuationMisuseReporter g_reporter;
} // namespace

ContinuationMisuseReporter setContinuationMisuseReporter(ContinuationMisuseReporter reporter) {
    std::lock_guard lock(g_reporterMutex);
    return std::exchange(g_reporter, std::move(reporter));
}

void detail::reportContinuationMisuse(const QString& message) {
    ContinuationMisuseReporter reporter;
    {
        std::lock_guard lock(g_reporterMutex);
        // Copied so that the call runs unlocked: a reporter may install another one without
        // deadlock.
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(message);
    } else {
        qCritical("Continuation misuse: %s", qUtf8Printable(message));
    }
}

} // namespace Platform
