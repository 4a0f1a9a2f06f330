#include "EndingSignals.h"

#include "ErrorLine.h"
#include "OtherThreads.h"
#include "PNGFile.h"
#include "PrivateTemporaryFolder.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

constexpr int limitSignals[] = {SIGXCPU, SIGALRM};
constexpr int requestSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler until the process ends: each signal's line, made before its handler is
// installed and never changed nor freed after. Plain memory of no destructor: a signal may
// come while exit() runs the destructors of static objects.
struct SignalLine {
    const char* text = nullptr;
    std::size_t size = 0;
};
SignalLine signalLines[NSIG];

void keepLine(int signalNumber, const QByteArray& line) {
    char* text = new char[std::size_t(line.size())];
    std::memcpy(text, line.constData(), std::size_t(line.size()));
    signalLines[signalNumber] = {text, std::size_t(line.size())};
}

// Whether the host's end is taken, by the main thread (`takeTheEnding`) or by a signal's
// handler: whichever takes it first ends the process, the other stays out of its way.
std::atomic<bool> endingTaken{false};

bool isLimitSignal(int signalNumber) {
    return signalNumber == SIGXCPU || signalNumber == SIGALRM;
}

// Runs on whichever thread the signal reaches, while the others go on: async-signal-safe
// calls only. The first of the signals ends the process, unless the main thread has taken the
// end (it ends as it decided, nothing of the work left to stop); another one arriving meanwhile
// leaves it to the first. The other threads are stopped before anything is removed: a worker
// could make the private folder again, or fail on what went and have the main thread end the
// host with that failure's line.
extern "C" void endOnSignal(int signalNumber) {
    const int savedError = errno;
    if (endingTaken.exchange(true)) {
        errno = savedError;
        return;
    }
    OtherThreads::stopFromSignalHandler();
    PrivateTemporaryFolder::removeNow();
    removePartialPNGNow();
    const SignalLine& line = signalLines[signalNumber];
    ErrorLine::writeFromSignalHandler(line.text, line.size);
    if (isLimitSignal(signalNumber)) {
        ::_exit(1);
    }
    // Ended from outside: the signal's own action ends the process, so whoever sent it sees
    // the process ended by it. Raised while its handler holds it off, it comes once unblocked.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
    ::raise(signalNumber);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signalNumber);
}

void handle(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = endOnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int other : limitSignals) {
        sigaddset(&action.sa_mask, other);
    }
    for (const int other : requestSignals) {
        sigaddset(&action.sa_mask, other);
    }
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

EndingSignalsHeldOff::EndingSignalsHeldOff() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signalNumber : limitSignals) {
        sigaddset(&held, signalNumber);
    }
    for (const int signalNumber : requestSignals) {
        sigaddset(&held, signalNumber);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

EndingSignalsHeldOff::~EndingSignalsHeldOff() {
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void handleEndingSignals(QByteArrayView input) {
    OtherThreads::prepareToStop();
    for (const int signalNumber : limitSignals) {
        keepLine(signalNumber, ErrorLine::format(input.toByteArray() + ": the file takes too long to draw"));
        handle(signalNumber);
    }
    for (const int signalNumber : requestSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        const char* name = ::sigabbrev_np(signalNumber);
        keepLine(signalNumber, ErrorLine::format(input.toByteArray() + ": ended by SIG" + name));
        handle(signalNumber);
    }
}

void takeTheEnding() {
    if (!endingTaken.exchange(true)) {
        return;
    }
    // A signal's handler is ending the host: it stops this thread too.
    for (;;) {
        ::pause();
    }
}

} // namespace VisperoThumbnailer
