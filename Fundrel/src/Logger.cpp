#include <Fundrel/Logger.h>

#include <Platform/Concurrency/Clock.h>

#include <mutex>
#include <utility>

namespace Fundrel {

namespace {

// The runtime's clock, which tests make virtual.
double runtimeSeconds() { return Platform::Clock::seconds(); }

// Tests swap the clock while other threads may be timing: every access holds the lock, and
// readers take a copy, so a swap never destroys a clock that is being called.
std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

Logger::Clock& clockStorage() {
    static Logger::Clock clock = runtimeSeconds;
    return clock;
}

} // namespace

QString subsystemFromFileID(const QString& fileID) {
    const qsizetype slash = fileID.indexOf(QLatin1Char('/'));
    return slash < 0 ? fileID : fileID.left(slash);
}

Logger::Logger(const QString& fileID, const QString& category) : Platform::Logger(subsystemFromFileID(fileID), category) {}

void Logger::logDuration(const QString& name, double seconds) const {
    if (!isDebugEnabled()) {
        return;
    }
    debug(QStringLiteral("Log Duration - %s executed in %f seconds"), name, seconds);
}

Logger::Clock Logger::setDurationClock(Clock clock) {
    Clock replacement = clock ? std::move(clock) : Clock(runtimeSeconds);
    std::lock_guard lock(clockMutex());
    return std::exchange(clockStorage(), std::move(replacement));
}

Logger::Clock Logger::durationClock() {
    std::lock_guard lock(clockMutex());
    return clockStorage();
}

Platform::Async<void> Logger::logDurationOnMainActor(Logger logger, QString name,
                                                     std::function<Platform::Async<void>()> block) {
    co_await Platform::MainActor::shared().enter();
    const Clock clock = durationClock();
    const double start = clock();
    co_await block();
    logger.logDuration(name, std::abs(clock() - start));
}

} // namespace Fundrel
