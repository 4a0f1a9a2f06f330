#pragma once

#include <Utilities/NSErrorTransformable.h>
#include <Utilities/detail/ReceiverSlot.h>

#include <Platform/NSError.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>

namespace Utilities {

/// A core-foundation error reference: the same error object as `NSError`, reaching the
/// crash reporter through its own overload.
struct CFError {
    Platform::NSError error;
};

/// The receiver of crash-report records, installed by the host application. The four
/// `dumpStackTraceRecord` overloads differ only in the kind of error; a transformable
/// error keeps its `isPrivateTransformableError()` flag for the receiver to honour.
class CrashReportable {
public:
    virtual ~CrashReportable() = default;

    virtual void set(const QString& userID) = 0;
    virtual void log(const QString& message) = 0;
    virtual void log(const QVariant& value, const QString& key) = 0;
    virtual void dumpStackTraceRecord(const std::exception_ptr& error, const QVariantMap& additionalUserInfo,
                                      const std::optional<QString>& uniqueKey) = 0;
    virtual void dumpStackTraceRecord(const CFError& error, const QVariantMap& additionalUserInfo,
                                      const std::optional<QString>& uniqueKey) = 0;
    virtual void dumpStackTraceRecord(const Platform::NSError& error, const QVariantMap& additionalUserInfo,
                                      const std::optional<QString>& uniqueKey) = 0;
    virtual void dumpStackTraceRecord(const TransformableErrorPtr& error, const QVariantMap& additionalUserInfo,
                                      const std::optional<QString>& uniqueKey) = 0;
};

/// The receiver until the host installs one: drops everything.
class HollowCrashReporter : public CrashReportable {
public:
    void set(const QString&) override {}
    void log(const QString&) override {}
    void log(const QVariant&, const QString&) override {}
    void dumpStackTraceRecord(const std::exception_ptr&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const CFError&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const Platform::NSError&, const QVariantMap&, const std::optional<QString>&) override {}
    void dumpStackTraceRecord(const TransformableErrorPtr&, const QVariantMap&, const std::optional<QString>&) override {}
};

/// Holds the receiver in use and forwards every call to it, synchronously on the caller's
/// thread. Safe from any thread: the receiver is swapped under a lock and called outside it.
class CrashReporterWrapper : public CrashReportable {
public:
    CrashReporterWrapper() : m_crashReporter(std::make_shared<HollowCrashReporter>()) {}

    std::shared_ptr<CrashReportable> crashReporter() const { return m_crashReporter.get(); }
    /// Replaces the receiver (the old one is released); later calls go to the new one.
    void configure(std::shared_ptr<CrashReportable> crashReporter) { m_crashReporter.replace(std::move(crashReporter)); }

    void set(const QString& userID) override { crashReporter()->set(userID); }
    void log(const QString& message) override { crashReporter()->log(message); }
    void log(const QVariant& value, const QString& key) override { crashReporter()->log(value, key); }
    void dumpStackTraceRecord(const std::exception_ptr& error, const QVariantMap& additionalUserInfo,
                              const std::optional<QString>& uniqueKey) override {
        crashReporter()->dumpStackTraceRecord(error, additionalUserInfo, uniqueKey);
    }
    void dumpStackTraceRecord(const CFError& error, const QVariantMap& additionalUserInfo,
                              const std::optional<QString>& uniqueKey) override {
        crashReporter()->dumpStackTraceRecord(error, additionalUserInfo, uniqueKey);
    }
    void dumpStackTraceRecord(const Platform::NSError& error, const QVariantMap& additionalUserInfo,
                              const std::optional<QString>& uniqueKey) override {
        crashReporter()->dumpStackTraceRecord(error, additionalUserInfo, uniqueKey);
    }
    void dumpStackTraceRecord(const TransformableErrorPtr& error, const QVariantMap& additionalUserInfo,
                              const std::optional<QString>& uniqueKey) override {
        crashReporter()->dumpStackTraceRecord(error, additionalUserInfo, uniqueKey);
    }

private:
    detail::ReceiverSlot<CrashReportable> m_crashReporter;
};

/// The process's crash-report wrapper, made on first use (thread-safe); it stays, only the
/// receiver inside it changes.
CrashReporterWrapper& crashReporter();

/// Report a non-fatal error to the crash reporter. From any thread; returns at once. The
/// report is delivered later on the main actor, unchanged, to the receiver installed
/// then, through the `dumpStackTraceRecord` overload of the error's kind.
void TrackNonFatal(const std::exception_ptr& error, const QVariantMap& additionalUserInfo = {},
                   const std::optional<QString>& uniqueKey = std::nullopt);
void TrackNonFatal(const CFError& error, const QVariantMap& additionalUserInfo = {},
                   const std::optional<QString>& uniqueKey = std::nullopt);
void TrackNonFatal(const Platform::NSError& error, const QVariantMap& additionalUserInfo = {},
                   const std::optional<QString>& uniqueKey = std::nullopt);
void TrackNonFatal(const TransformableErrorPtr& error, const QVariantMap& additionalUserInfo = {},
                   const std::optional<QString>& uniqueKey = std::nullopt);

/// Log a line, or a value under a key, to the crash reporter: as `TrackNonFatal`, from any
/// thread, delivered later on the main actor.
void CrashReportLog(const QString& message);
void CrashReportLog(const QVariant& value, const QString& key);

} // namespace Utilities
