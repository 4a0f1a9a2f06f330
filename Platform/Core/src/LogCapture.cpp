/*
 * Records what is logged through Qt while a capture object lives. The first live capture installs
 * a Qt message handler and the last one to go puts the earlier handler back; in between, the
 * handler appends each message to every live capture and doesn't pass it on. The registry mutex
 * guards the list of captures, and a mutex per capture guards its entries.
 */
#include <Platform/LogCapture.h>

#include "LogInternals.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform {

struct LogCapture::State {
    mutable std::mutex mutex;
    QList<CapturedLogEntry> entries;
};

namespace {

// The live captures and the message handler that was installed before the first one.
struct CaptureRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogCapture::State>> captures;
    QtMessageHandler previousHandler = nullptr;
};

CaptureRegistry& registry() {
    static CaptureRegistry instance;
    return instance;
}

LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return LogLevel::Debug;
    case QtInfoMsg: return LogLevel::Info;
    case QtWarningMsg: return LogLevel::Error;
    case QtCriticalMsg:
    case QtFatalMsg: return LogLevel::Fault;
    }
    return LogLevel::Info;
}

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Info and notice both reach Qt as info messages, so the level `Logger` left for this thread
    // is preferred over the Qt type.
    const auto& logged = detail::levelBeingLogged();
    const CapturedLogEntry entry{logged ? *logged : levelOf(type),
                                 QString::fromUtf8(context.category ? context.category : "default"),
                                 message};
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (const auto& capture : reg.captures) {
        // Taken after the registry mutex; the reverse order elsewhere could deadlock.
        std::lock_guard entriesLock(capture->mutex);
        capture->entries.append(entry);
    }
}

} // namespace

LogCapture::LogCapture(DebugLevel debug)
    : m_state(std::make_shared<State>()), m_enablesDebug(debug == DebugLevel::Enabled) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (reg.captures.empty()) {
        reg.previousHandler = qInstallMessageHandler(captureMessage);
    }
    reg.captures.push_back(m_state);
    if (m_enablesDebug) {
        // While this count is above zero `Logger` lets debug messages through, whatever their
        // category's rules say.
        ++detail::debugEnablingCaptures();
    }
}

LogCapture::~LogCapture() {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (m_enablesDebug) {
        --detail::debugEnablingCaptures();
    }
    std::erase(reg.captures, m_state);
    if (reg.captures.empty()) {
        qInstallMessageHandler(reg.previousHandler);
        reg.previousHandler = nullptr;
    }
}

QList<CapturedLogEntry> LogCapture::entries() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->entries;
}

QStringList LogCapture::messages(const QString& category) const {
    QStringList out;
    // Walks a copy, so the lock isn't held here.
    for (const auto& entry : entries()) {
        if (category.isEmpty() || entry.category == category) {
            out.append(entry.message);
        }
    }
    return out;
}

void LogCapture::clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->entries.clear();
}

} // namespace Platform
