#include "OtherThreads.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace VisperoThumbnailer::OtherThreads {

// How the threads are stopped: the handler lists them in /proc/self/task and sends each the
// parking signal, whose own handler notes the thread as parked and then waits for good, every
// signal held off. Listed again until a listing shows no thread not yet signalled: a thread
// may start another one until it is parked itself. Everything here is a system call or plain
// memory, as a signal handler may use.

namespace {

// Set before any other thread starts, then only read.
int parkingSignal = 0;

// Set by the stopping handler before it sends its first parking signal: until then no thread
// is parked, whoever sends the signal.
std::atomic<bool> stopping{false};

// More threads than this are not waited for (the host runs a few dozen at most).
constexpr int mostThreads = 1024;

// Written by the parked threads, read by the stopping handler: never freed.
std::atomic<pid_t> parkedThreads[mostThreads];
std::atomic<int> parkedCount{0};

// The stopping handler's own: one handler ends the host, and only it stops the threads.
pid_t signalledThreads[mostThreads];
bool settledThreads[mostThreads];
int signalledCount = 0;

// A thread that holds the parking signal off is looked at this many times, a pause apart,
// before it is left running: long enough for one that only holds it off while it starts a
// thread, which it then takes.
constexpr int pollsOfAThreadHoldingOff = 200;
constexpr long pauseBetweenPollsNanoseconds = 250'000;

// Parks the thread only when the host's own stopping handler sent the signal: with tgkill
// (SI_TKILL), from this process, once it is stopping. For tgkill the kernel fills si_pid with
// the sender's process, and since Linux 2.6.39 no other process may queue a signal with the
// SI_TKILL code (rt_tgsigqueueinfo and pidfd_send_signal answer EPERM), so neither can be
// forged from outside. Anything else (`kill -RTMIN` from another process) is ignored: the
// handler returns and the thread goes on, its system call restarted (SA_RESTART).
extern "C" void park(int, siginfo_t* info, void*) {
    if (info == nullptr || info->si_code != SI_TKILL || info->si_pid != ::getpid() || !stopping.load()) {
        return;
    }
    const int slot = parkedCount.fetch_add(1);
    if (slot < mostThreads) {
        parkedThreads[slot].store(::gettid());
    }
    for (;;) {
        ::pause(); // with every signal held off (the action's mask) it never returns
    }
}

bool hasParked(pid_t thread) {
    const int count = parkedCount.load();
    for (int slot = 0; slot < count && slot < mostThreads; ++slot) {
        if (parkedThreads[slot].load() == thread) {
            return true;
        }
    }
    return false;
}

bool isGone(pid_t process, pid_t thread) {
    return ::tgkill(process, thread, 0) != 0 && errno == ESRCH;
}

bool wasSignalled(pid_t thread) {
    for (int index = 0; index < signalledCount; ++index) {
        if (signalledThreads[index] == thread) {
            return true;
        }
    }
    return false;
}

// A decimal number, or -1 for anything else.
pid_t parseNumber(const char* text) {
    pid_t number = 0;
    if (*text == '\0') {
        return -1;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9' || number > 100'000'000) {
            return -1;
        }
        number = number * 10 + (*text - '0');
    }
    return number;
}

// Whether the thread holds the parking signal off, as its "SigBlk:" line in
// /proc/self/task/<thread>/status says.
bool holdsOff(pid_t thread) {
    char path[64] = "/proc/self/task/";
    int length = 16;
    char digits[16];
    int count = 0;
    for (pid_t rest = thread; rest > 0 && count < int(sizeof digits); rest /= 10) {
        digits[count++] = char('0' + rest % 10);
    }
    while (count > 0) {
        path[length++] = digits[--count];
    }
    for (const char* tail = "/status"; *tail != '\0'; ++tail) {
        path[length++] = *tail;
    }
    path[length] = '\0';

    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    char status[4096];
    const ssize_t size = ::read(file, status, sizeof status - 1);
    ::close(file);
    if (size <= 0) {
        return false;
    }
    status[size] = '\0';
    static constexpr char key[] = "\nSigBlk:";
    for (ssize_t at = 0; at + ssize_t(sizeof key) - 1 < size; ++at) {
        ssize_t matched = 0;
        while (key[matched] != '\0' && status[at + matched] == key[matched]) {
            ++matched;
        }
        if (key[matched] != '\0') {
            continue;
        }
        std::uint64_t mask = 0;
        for (const char* digit = status + at + matched; *digit != '\n' && *digit != '\0'; ++digit) {
            if (*digit >= '0' && *digit <= '9') {
                mask = mask << 4 | std::uint64_t(*digit - '0');
            } else if (*digit >= 'a' && *digit <= 'f') {
                mask = mask << 4 | std::uint64_t(*digit - 'a' + 10);
            }
        }
        return (mask >> (parkingSignal - 1) & 1) != 0;
    }
    return false;
}

// Sends the parking signal to each listed thread not yet sent it; answers how many were.
int signalNewThreads(int taskFolder, pid_t process, pid_t self) {
    if (::lseek(taskFolder, 0, SEEK_SET) != 0) {
        return 0;
    }
    int newlySignalled = 0;
    alignas(dirent64) char buffer[2048];
    for (;;) {
        const ssize_t size = ::getdents64(taskFolder, buffer, sizeof buffer);
        if (size <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const pid_t thread = parseNumber(entry->d_name);
            if (thread <= 0 || thread == self || wasSignalled(thread) || signalledCount == mostThreads) {
                continue;
            }
            if (::tgkill(process, thread, parkingSignal) == 0) {
                settledThreads[signalledCount] = false;
                signalledThreads[signalledCount++] = thread;
                ++newlySignalled;
            }
        }
    }
    return newlySignalled;
}

// Waits until every thread signalled is parked or gone, or holds the signal off past its
// polls.
void waitForSignalledThreads(pid_t process) {
    for (int index = 0; index < signalledCount; ++index) {
        const pid_t thread = signalledThreads[index];
        int pollsHoldingOff = 0;
        while (!settledThreads[index]) {
            if (hasParked(thread) || isGone(process, thread) ||
                (holdsOff(thread) && ++pollsHoldingOff > pollsOfAThreadHoldingOff)) {
                settledThreads[index] = true;
                break;
            }
            const timespec interval {0, pauseBetweenPollsNanoseconds};
            ::nanosleep(&interval, nullptr);
        }
    }
}

} // namespace

void prepareToStop() {
    parkingSignal = SIGRTMIN;
    struct sigaction action {};
    action.sa_sigaction = park;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    ::sigaction(parkingSignal, &action, nullptr);
    sigset_t parking;
    sigemptyset(&parking);
    sigaddset(&parking, parkingSignal);
    ::pthread_sigmask(SIG_UNBLOCK, &parking, nullptr);
}

void stopFromSignalHandler() noexcept {
    if (parkingSignal == 0) {
        return;
    }
    const int savedError = errno;
    stopping.store(true);
    const int taskFolder = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (taskFolder >= 0) {
        const pid_t process = ::getpid();
        const pid_t self = ::gettid();
        // Each round parks every thread listed; a thread may have started another before it
        // was parked. Rounds are bounded in case threads keep coming from one that holds the
        // signal off.
        for (int round = 0; round < 64 && signalNewThreads(taskFolder, process, self) > 0; ++round) {
            waitForSignalledThreads(process);
        }
        ::close(taskFolder);
    }
    errno = savedError;
}

} // namespace VisperoThumbnailer::OtherThreads
