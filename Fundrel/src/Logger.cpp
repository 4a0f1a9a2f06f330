#include <Fundrel/Logger.h>

#include <chrono>
#include <utility>

namespace Fundrel {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Logger::Clock& clockStorage() {
    static Logger::Clock clock = steadySeconds;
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
    return std::exchange(clockStorage(), clock ? std::move(clock) : Clock(steadySeconds));
}

const Logger::Clock& Logger::durationClock() { return clockStorage(); }

Platform::Async<void> Logger::logDurationOnMainActor(Logger logger, QString name,
                                                     std::function<Platform::Async<void>()> block) {
    co_await Platform::MainActor::shared().enter();
    const double start = durationClock()();
    co_await block();
    logger.logDuration(name, std::abs(durationClock()() - start));
}

} // namespace Fundrel
