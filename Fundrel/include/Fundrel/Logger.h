#pragma once

#include <Platform/Concurrency/Async.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Logger.h>

#include <QString>
#include <QStringView>

#include <cmath>
#include <concepts>
#include <functional>
#include <type_traits>

namespace Fundrel {

/// The subsystem named by a source-file identifier ("Module/File.cpp"): the text before
/// its first "/", or the whole text when it has none ("A/B/C" gives "A", "/x" gives "").
QString subsystemFromFileID(const QString& fileID);

/// The system's logger convention: every module makes its loggers from its source-file
/// identifier, so that they share the module's name as subsystem and differ by category.
///
///     Fundrel::Logger m_logger{"Utilities/FileHashCalculator.cpp", "FileHashCalculator"};
///
/// A cheap value; safe from any thread.
class Logger : public Platform::Logger {
public:
    Logger(const QString& fileID, const QString& category);

    /// When debug is enabled for this logger, writes at debug level
    /// "Log Duration - <name> executed in <seconds, six decimals> seconds". Any thread.
    void logDuration(const QString& name, double seconds) const;

    /// Runs `block` on the calling thread (the main thread, by convention) and logs how
    /// long it took, never a negative time.
    template <class Block>
        requires std::invocable<Block&> && std::is_void_v<std::invoke_result_t<Block&>>
    void logDuration(const QString& name, Block&& block) const {
        const Clock clock = durationClock();
        const double start = clock();
        block();
        logDuration(name, std::abs(clock() - start));
    }

    /// Main-actor form: moves to the main actor, awaits `block` (other main-actor work may
    /// run while it is suspended, and counts in the time), then logs how long it took on the
    /// main actor. The logger and the block are copied into the operation.
    template <class Block>
        requires std::invocable<Block&> && std::same_as<std::invoke_result_t<Block&>, Platform::Async<void>>
    Platform::Async<void> logDuration(QString name, Block block) const {
        return logDurationOnMainActor(*this, std::move(name), std::function<Platform::Async<void>()>(std::move(block)));
    }

    /// The clock of the duration forms, in seconds: the runtime's clock (`Platform::Clock`,
    /// which a test clock makes virtual) by default, or one a test sets (an empty one puts
    /// the default back); returns the previous one. Any thread, also while others time: a
    /// timing in progress keeps the clock it started with.
    using Clock = std::function<double()>;
    static Clock setDurationClock(Clock clock);

private:
    static Clock durationClock();
    static Platform::Async<void> logDurationOnMainActor(Logger logger, QString name,
                                                        std::function<Platform::Async<void>()> block);
};

} // namespace Fundrel
