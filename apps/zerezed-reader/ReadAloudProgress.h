#pragma once

#include <Platform/Concurrency/Timer.h>

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace host {

/// The fragment id of the player's current fragment, which is "#id" for the clip a reading
/// starts at and the clip's whole text source ("chapter.xhtml#id") for the clips after it.
QString fragmentId(const QString& fragment);

/// What a reading aloud shows of its progress at one moment.
struct ReadingProgress {
    /// Clips and sentences begun (a clip or sentence whose text repeats counts again).
    quint64 clipsStarted = 0;
    /// Where the recording plays, in seconds; none without one.
    std::optional<double> position;
    /// An utterance is being spoken.
    bool speaking = false;

    bool operator==(const ReadingProgress&) const = default;
};

/// Tells when a reading aloud has stalled: `limit` passes while no clip or sentence begins,
/// the recording does not move and nothing is being said. A long clip or sentence is
/// progress as long as it plays. On the runtime clock; main thread.
class StallGuard {
public:
    StallGuard(std::chrono::nanoseconds limit, std::function<void()> stalled);

    /// The progress seen now; any change, or speech under way, starts the wait again.
    void observe(const ReadingProgress& now);

private:
    std::chrono::nanoseconds m_limit;
    std::function<void()> m_stalled;
    std::optional<ReadingProgress> m_last;
    Platform::Timer m_timer;
};

} // namespace host
