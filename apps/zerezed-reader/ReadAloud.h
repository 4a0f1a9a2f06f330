#pragma once

#include <QString>

#include <functional>

namespace zEREZed {
class ReaderContainer;
}

namespace host {

/// How a reading aloud went.
struct ReadAloudOutcome {
    /// Clips (or sentences) that began, in order.
    int clips = 0;
    /// The reading stopped by itself (the book's end, or nothing to read).
    bool ended = false;
    /// A player was there to start.
    bool started = false;
    /// Nothing moved for a long while: no clip or sentence began, the recording stood still
    /// and nothing was said (the player could not play its clip, or a page gave no sentences).
    bool stalled = false;
};

/// Starts reading the open book aloud where the shown page is (the player's `play`), and turns
/// the event loop until `clips` clips have played, the reading stops or stalls, or `seconds`
/// pass. Each clip that begins is reported to `report` as "clip N: CHAPTER#FRAGMENT-ID AUDIO
/// BEGIN-END", each sentence as "clip N: CHAPTER (speech)".
ReadAloudOutcome readAloud(zEREZed::ReaderContainer& container, int clips, int seconds,
                           const std::function<void(const QString&)>& report);

} // namespace host
