#pragma once

#include <Platform/Logger.h>

#include <QList>
#include <QString>

#include <memory>

namespace Platform {

/// One captured log entry.
struct CapturedLogEntry {
    LogLevel level;
    QString category; ///< "<subsystem>.<category>"
    QString message;
};

/// Captures, while it lives, what is logged in the process (tests).
///
/// Entries written through `Logger` keep their level; other Qt messages (qDebug, qWarning…)
/// are captured with the nearest level. Captured entries are not printed. With
/// `DebugLevel::Enabled` every logger's debug level is on while the capture lives.
/// Captures may nest and may be made on any thread; each sees every entry written while
/// it lives, from any thread.
class LogCapture {
public:
    enum class DebugLevel { AsConfigured, Enabled };

    explicit LogCapture(DebugLevel debug = DebugLevel::AsConfigured);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy of the entries captured so far.
    QList<CapturedLogEntry> entries() const;
    /// The messages captured so far, optionally only those of one category name.
    QStringList messages(const QString& category = {}) const;
    void clear();

    struct State;

private:
    std::shared_ptr<State> m_state;
    bool m_enablesDebug;
};

} // namespace Platform
