/*
 * Answers which system version the program should act as. current takes the innermost live
 * Override first, then the environment variable, then a default SystemVersion; the mutex guards
 * the override only.
 */
#include <Platform/SystemVersion.h>

#include <QRegularExpression>
#include <QtGlobal>

#include <mutex>

namespace Platform {

namespace {

// Function-local statics are created at first use, so static initializers elsewhere can call in.
std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<SystemVersion>& overriddenVersion() {
    static std::optional<SystemVersion> version;
    return version;
}

} // namespace

std::optional<SystemVersion> SystemVersion::parse(const QString& text) {
    // Nearly every run has no version to read: the pattern is not compiled for nothing.
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // At most four digits per part keep toInt in range. "17" gives 17.0 and "17.4" gives 17.4, but
    // "17.4.1" does not match.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})(?:\\.(\\d{1,4}))?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return SystemVersion{match.captured(1).toInt(), match.hasCaptured(2) ? match.captured(2).toInt() : 0};
}

SystemVersion SystemVersion::current() {
    {
        std::lock_guard lock(overrideMutex());
        if (overriddenVersion()) {
            return *overriddenVersion();
        }
    }
    if (auto fromEnvironment = parse(qEnvironmentVariable("KAVIRO_SYSTEM_VERSION"))) {
        return *fromEnvironment;
    }
    return SystemVersion{};
}

bool SystemVersion::isAtLeast(int major, int minor) {
    return current() >= SystemVersion{major, minor};
}

QString SystemVersion::toString() const {
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

// The old value is copied before the assignment, because previous refers to the very object being
// overwritten.
SystemVersion::Override::Override(SystemVersion version) {
    std::lock_guard lock(overrideMutex());
    if (const auto& previous = overriddenVersion()) {
        m_hadPrevious = true;
        m_previousMajor = previous->major;
        m_previousMinor = previous->minor;
    }
    overriddenVersion() = version;
}

// Nested overrides must end in reverse order, or an older value comes back too early.
SystemVersion::Override::~Override() {
    std::lock_guard lock(overrideMutex());
    overriddenVersion() = m_hadPrevious ? std::optional(SystemVersion{m_previousMajor, m_previousMinor})
                                        : std::nullopt;
}

} // namespace Platform
