#include <Platform/Logger.h>

#include "LogInternals.h"

#include <QMessageLogger>

#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace detail {

std::atomic<int>& debugEnablingCaptures() {
    static std::atomic<int> count{0};
    return count;
}

std::optional<LogLevel>& levelBeingLogged() {
    thread_local std::optional<LogLevel> level;
    return level;
}

} // namespace detail

namespace {

// QLoggingCategory keeps a pointer to its name, and the rules are applied when it is made:
// one category per name, made once and never destroyed, with its name beside it.
struct CategoryEntry {
    explicit CategoryEntry(QByteArray categoryName)
        : name(std::move(categoryName)), category(name.constData(), QtInfoMsg) {}
    QByteArray name;
    QLoggingCategory category;
};

const QLoggingCategory* categoryNamed(const QString& name) {
    // Never destroyed, not even by exit(): a logger of a static object, or of a thread still
    // running while static objects go, logs through its category until the very end.
    static auto* mutex = new std::mutex;
    static auto* categories = new std::map<QString, std::unique_ptr<CategoryEntry>>;
    std::lock_guard lock(*mutex);
    auto& entry = (*categories)[name];
    if (!entry) {
        entry = std::make_unique<CategoryEntry>(name.toUtf8());
    }
    return &entry->category;
}

} // namespace

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("debug");
    case LogLevel::Info: return QStringLiteral("info");
    case LogLevel::Notice: return QStringLiteral("notice");
    case LogLevel::Error: return QStringLiteral("error");
    case LogLevel::Fault: return QStringLiteral("fault");
    }
    return {};
}

Logger::Logger(QString subsystem, QString category)
    : m_subsystem(std::move(subsystem)),
      m_category(std::move(category)),
      m_loggingCategory(categoryNamed(m_subsystem + u'.' + m_category)) {}

QString Logger::categoryName() const {
    return QString::fromUtf8(m_loggingCategory->categoryName());
}

bool Logger::isDebugEnabled() const {
    return m_loggingCategory->isDebugEnabled() || detail::debugEnablingCaptures().load() > 0;
}

bool Logger::isEnabled(LogLevel level) const {
    switch (level) {
    case LogLevel::Debug: return isDebugEnabled();
    case LogLevel::Info:
    case LogLevel::Notice: return m_loggingCategory->isInfoEnabled();
    case LogLevel::Error: return m_loggingCategory->isWarningEnabled();
    case LogLevel::Fault: return m_loggingCategory->isCriticalEnabled();
    }
    return false;
}

void Logger::log(LogLevel level, const QString& format, const QList<FormatArgument>& args) const {
    if (!isEnabled(level)) {
        return;
    }
    const QByteArray message = formatString(format, args, QLocale::c()).toUtf8();
    auto& current = detail::levelBeingLogged();
    current = level;
    QMessageLogger logger(nullptr, 0, nullptr, m_loggingCategory->categoryName());
    switch (level) {
    case LogLevel::Debug: logger.debug("%s", message.constData()); break;
    case LogLevel::Info:
    case LogLevel::Notice: logger.info("%s", message.constData()); break;
    case LogLevel::Error: logger.warning("%s", message.constData()); break;
    case LogLevel::Fault: logger.critical("%s", message.constData()); break;
    }
    current.reset();
}

} // namespace Platform
