/*
 * Forwards non-fatal errors and log entries to the installed crash receiver. The public functions
 * copy their arguments into a closure, which a task on the main actor runs later, so they can
 * return before anything is recorded. The receiver is looked up inside that task, not at the call.
 */
#include <Utilities/CrashReportable.h>

#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>

namespace Utilities {

// The local static is built once, on first use, even when several threads call together; all
// callers share it.
CrashReporterWrapper& crashReporter() {
    static CrashReporterWrapper shared;
    return shared;
}

namespace {

// Runs `report` with the receiver installed when it runs, on the main actor; the caller
// neither waits nor learns the outcome.
template <class Report>
void reportOnMainActor(Report report) {
    Platform::Task<void>::on(Platform::MainActor::shared(), [report = std::move(report)] {
        report(*crashReporter().crashReporter());
    });
}

// Keeps the static type of the error, so overload resolution on the receiver sees what the public
// overload was given.
template <class E>
void trackNonFatal(const E& error, const QVariantMap& additionalUserInfo, const std::optional<QString>& uniqueKey) {
    // Captured by value: the caller's references may be gone by the time the task runs.
    reportOnMainActor([error, additionalUserInfo, uniqueKey](CrashReportable& receiver) {
        receiver.dumpStackTraceRecord(error, additionalUserInfo, uniqueKey);
    });
}

} // namespace

void TrackNonFatal(const std::exception_ptr& error, const QVariantMap& additionalUserInfo,
                   const std::optional<QString>& uniqueKey) {
    trackNonFatal(error, additionalUserInfo, uniqueKey);
}

void TrackNonFatal(const CFError& error, const QVariantMap& additionalUserInfo,
                   const std::optional<QString>& uniqueKey) {
    trackNonFatal(error, additionalUserInfo, uniqueKey);
}

void TrackNonFatal(const Platform::NSError& error, const QVariantMap& additionalUserInfo,
                   const std::optional<QString>& uniqueKey) {
    trackNonFatal(error, additionalUserInfo, uniqueKey);
}

void TrackNonFatal(const TransformableErrorPtr& error, const QVariantMap& additionalUserInfo,
                   const std::optional<QString>& uniqueKey) {
    trackNonFatal(error, additionalUserInfo, uniqueKey);
}

void CrashReportLog(const QString& message) {
    reportOnMainActor([message](CrashReportable& receiver) { receiver.log(message); });
}

void CrashReportLog(const QVariant& value, const QString& key) {
    reportOnMainActor([value, key](CrashReportable& receiver) { receiver.log(value, key); });
}

} // namespace Utilities
