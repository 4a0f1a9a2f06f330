#pragma once

#include <QByteArrayView>

#include <csignal>

namespace VisperoThumbnailer {

/// How the host ends when a signal ends it. On its own limits (SIGXCPU past its processor
/// time, SIGALRM past its wall time, see `limitResources`): status 1 and the one line
/// "vispero-thumbnailer: <input>: the file takes too long to draw". Asked to by SIGTERM,
/// SIGINT or SIGHUP (a file manager giving up on it, `timeout`, a terminal): the line
/// "vispero-thumbnailer: <input>: ended by SIGTERM" (or SIGINT, SIGHUP), then that signal's
/// own default action, so the status is the usual 128 + the signal. Either way the private
/// temporary folder (`PrivateTemporaryFolder`) and what it holds, and the PNG being written
/// beside OUTPUT, are removed first, with async-signal-safe calls only, while the other
/// threads may still be working. A signal the host was started with ignored (as `nohup`
/// leaves SIGHUP) stays ignored. Call once, from the main thread, before the private
/// temporary folder is made and before any other thread starts.
void handleEndingSignals(QByteArrayView input);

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
