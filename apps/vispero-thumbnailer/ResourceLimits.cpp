#include "ResourceLimits.h"

#include <algorithm>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace VisperoThumbnailer {

namespace {

constexpr rlim_t gibibyte = rlim_t(1) << 30;
// The processor time bounds the work; the wall time only catches a request that waits for
// something that never comes. A busy machine stretches a second's work to many seconds of
// wall time, and a file manager remembers a failed thumbnail: the wall limit is generous.
constexpr rlim_t cpuSeconds = 9;
constexpr unsigned wallSeconds = 30;

// Lowers the soft limit (never raises it: a stricter limit of the caller holds).
void lower(int resource, rlim_t value) {
    rlimit limit {};
    if (::getrlimit(resource, &limit) != 0) {
        return;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > value) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? value : std::min(value, limit.rlim_max);
        ::setrlimit(resource, &limit);
    }
}

// At the hard processor-time limit the kernel kills with SIGKILL, which no handler sees, and
// a caller's limit often has both at once (`ulimit -t`, `prlimit --cpu`): the soft one then
// comes a second earlier, so SIGXCPU still ends the host cleanly.
void leaveASecondBeforeTheHardCPULimit() {
    rlimit limit {};
    if (::getrlimit(RLIMIT_CPU, &limit) == 0 && limit.rlim_max != RLIM_INFINITY && limit.rlim_max > 1 &&
        limit.rlim_cur >= limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max - 1;
        ::setrlimit(RLIMIT_CPU, &limit);
    }
}

bool hasAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

void limitResources() {
    lower(RLIMIT_CPU, cpuSeconds);
    leaveASecondBeforeTheHardCPULimit();
    lower(RLIMIT_FSIZE, gibibyte);
    if (!hasAddressSanitizer()) {
        // Every thread's stack counts as data too: the pool's threads get their share above
        // the gibibyte that the work may take.
        const rlim_t stacks = rlim_t(std::max(2u, std::thread::hardware_concurrency()) + 4) * (rlim_t(16) << 20);
        lower(RLIMIT_DATA, gibibyte + stacks);
    }
    ::alarm(wallSeconds);
}

} // namespace VisperoThumbnailer
