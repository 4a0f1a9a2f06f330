#include "EndingSignals.h"

#include "ErrorLine.h"
#include "PNGFile.h"
#include "PrivateTemporaryFolder.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

constexpr int limitSignals[] = {SIGXCPU, SIGALRM};
constexpr int requestSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler: each signal's line, made before its handler is installed and never
// touched after.
QByteArray signalLines[NSIG];

std::atomic<bool> endingBySignal{false};

bool isLimitSignal(int signalNumber) {
    return signalNumber == SIGXCPU || signalNumber == SIGALRM;
}

// Runs on whichever thread the signal reaches, while the others go on: async-signal-safe
// calls only. The first of the signals ends the process; another one arriving meanwhile (on
// another thread) leaves it to that one.
extern "C" void endOnSignal(int signalNumber) {
    const int savedError = errno;
    if (endingBySignal.exchange(true)) {
        errno = savedError;
        return;
    }
    PrivateTemporaryFolder::removeNow();
    removePartialPNGNow();
    const QByteArray& line = signalLines[signalNumber];
    ErrorLine::writeFromSignalHandler(line.constData(), std::size_t(line.size()));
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
    for (const int signalNumber : limitSignals) {
        signalLines[signalNumber] = ErrorLine::format(input.toByteArray() + ": the file takes too long to draw");
        handle(signalNumber);
    }
    for (const int signalNumber : requestSignals) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        const char* name = ::sigabbrev_np(signalNumber);
        signalLines[signalNumber] = ErrorLine::format(input.toByteArray() + ": ended by SIG" + name);
        handle(signalNumber);
    }
}

} // namespace VisperoThumbnailer
