/* Preloaded into the thumbnailer host by its tests (LD_PRELOAD) to hold it in the middle of
 * its work, whatever the machine's speed: the first rename(2) whose source path, or
 * memfd_create(2) whose name, holds $THUMBNAILER_STALL_AT tells the test so, writing that path
 * or name and a newline to the FIFO $THUMBNAILER_STALL_NOTICE, and never returns. The host
 * then waits there (a comic's page being extracted, the PNG about to replace OUTPUT, the
 * capture of the libraries' messages about to start) until the test ends it with a signal.
 * Every other call is the system's own. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_int stalled;

static void stallIfNamed(const char* name) {
    const char* pattern = getenv("THUMBNAILER_STALL_AT");
    const char* notice = getenv("THUMBNAILER_STALL_NOTICE");
    if (pattern == NULL || notice == NULL || strstr(name, pattern) == NULL || atomic_exchange(&stalled, 1) != 0) {
        return;
    }
    const int descriptor = open(notice, O_WRONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        char line[4096];
        const int length = snprintf(line, sizeof line, "%s\n", name);
        const ssize_t written = write(descriptor, line, length > 0 && length < (int)sizeof line ? (size_t)length : 0);
        (void)written;
        close(descriptor);
    }
    for (;;) {
        pause(); /* a signal handler that returns comes back here */
    }
}

int rename(const char* from, const char* to) {
    stallIfNamed(from);
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int memfd_create(const char* name, unsigned int flags) {
    stallIfNamed(name);
    return (int)syscall(SYS_memfd_create, name, flags);
}
