#pragma once

#include <Platform/StringFormat.h>

#include <QLoggingCategory>
#include <QString>

namespace Platform {

/// Severity of a log entry, as the platform's unified logging knows them.
/// On Qt: debug → QtDebugMsg, info and notice → QtInfoMsg, error → QtWarningMsg,
/// fault → QtCriticalMsg.
enum class LogLevel { Debug, Info, Notice, Error, Fault };

/// Name of a level as rules and captures show it ("debug", "info", "notice", "error", "fault").
QString logLevelName(LogLevel level);

/// The unified-logging logger: a subsystem and a category.
///
/// Entries go to the Qt logging category "<subsystem>.<category>" (one QLoggingCategory per
/// name, made on first use and kept for the process), so `QT_LOGGING_RULES` filters them,
/// e.g. `QT_LOGGING_RULES="Fundrel.*.debug=true"`. The debug level is off by default and is
/// turned on by such a rule, or for the lifetime of a `LogCapture` that asks for it; the other
/// levels are on unless a rule turns them off.
///
/// Formats are the platform's printf-style formats (see `formatString`), printed in the C
/// locale. A cheap value; every member is safe from any thread.
class Logger {
public:
    Logger(QString subsystem, QString category);

    const QString& subsystem() const { return m_subsystem; }
    const QString& category() const { return m_category; }
    /// "<subsystem>.<category>", the Qt category name.
    QString categoryName() const;

    bool isDebugEnabled() const;
    bool isEnabled(LogLevel level) const;

    template <class... Args>
    void debug(const QString& format, const Args&... args) const {
        if (isEnabled(LogLevel::Debug)) {
            log(LogLevel::Debug, format, {FormatArgument(args)...});
        }
    }
    template <class... Args>
    void info(const QString& format, const Args&... args) const {
        log(LogLevel::Info, format, {FormatArgument(args)...});
    }
    template <class... Args>
    void notice(const QString& format, const Args&... args) const {
        log(LogLevel::Notice, format, {FormatArgument(args)...});
    }
    template <class... Args>
    void error(const QString& format, const Args&... args) const {
        log(LogLevel::Error, format, {FormatArgument(args)...});
    }
    template <class... Args>
    void fault(const QString& format, const Args&... args) const {
        log(LogLevel::Fault, format, {FormatArgument(args)...});
    }

    /// Formats and writes one entry when the level is enabled.
    void log(LogLevel level, const QString& format, const QList<FormatArgument>& args) const;

    /// The Qt category behind this logger (lives for the process).
    const QLoggingCategory& loggingCategory() const { return *m_loggingCategory; }

private:
    QString m_subsystem;
    QString m_category;
    const QLoggingCategory* m_loggingCategory;
};

} // namespace Platform
