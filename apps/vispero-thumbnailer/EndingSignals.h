#pragma once

#include <QByteArrayView>

#include <csignal>

namespace VisperoThumbnailer {

/// How the host ends when a signal ends it. On its own limits (SIGXCPU past its processor
/// time, SIGALRM past its wall time, see `limitResources`): status 1 and the one line
/// "vispero-thumbnailer: <input>: the file takes too long to draw". Asked to by SIGTERM,
/// SIGINT or SIGHUP (a file manager giving up on it, `timeout`, a terminal): the line
/// "vispero-thumbnailer: <input>: ended by SIGTERM" (or SIGINT, SIGHUP), then that signal's
/// own default action, so the status is the usual 128 + the signal. Either way the other
/// threads are stopped (`OtherThreads`), then the private temporary folder
/// (`PrivateTemporaryFolder`) and what it holds, and the PNG being written beside OUTPUT, are
/// removed, with async-signal-safe calls only. A signal the host was started with ignored (as
/// `nohup` leaves SIGHUP) stays ignored; one that comes once the main thread has taken the end
/// (`takeTheEnding`) changes nothing. Call once, from the main thread, before the private
/// temporary folder is made and before any other thread starts.
void handleEndingSignals(QByteArrayView input);

/// Called by the main thread once it knows how the host ends, its PNG in place or its error
/// line about to be written, before that line and before it returns: from then on a signal
/// leaves the end to it, and the host ends as it decided, cleaning up as it returns. When a
/// signal's handler took the end first (what it removed may be what failed the work), this
/// never returns: the handler ends the process.
void takeTheEnding();

/// Holds off, on the calling thread, the signals that end the host while it lives; one that
/// came meanwhile is handled once it is gone. For steps that a handler must not find half
/// done (a folder made but not yet known to the handler, a line claimed but not yet written).
class EndingSignalsHeldOff {
public:
    EndingSignalsHeldOff();
    ~EndingSignalsHeldOff();
    EndingSignalsHeldOff(const EndingSignalsHeldOff&) = delete;
    EndingSignalsHeldOff& operator=(const EndingSignalsHeldOff&) = delete;

private:
    sigset_t m_previous;
};

} // namespace VisperoThumbnailer
