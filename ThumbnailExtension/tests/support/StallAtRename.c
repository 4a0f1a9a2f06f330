/* Preloaded into the thumbnailer host by its tests (LD_PRELOAD) to hold it in the middle of
 * its work, whatever the machine's speed: the first rename(2) whose source path holds
 * $THUMBNAILER_STALL_AT tells the test so, with a byte written to the FIFO
 * $THUMBNAILER_STALL_NOTICE, and never returns. The host then waits there, its file half
 * made (a comic's page being extracted, the PNG about to replace OUTPUT), until the test
 * ends it with a signal. Every other rename is the system's own. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_int stalled;

int rename(const char* from, const char* to) {
    const char* pattern = getenv("THUMBNAILER_STALL_AT");
    const char* notice = getenv("THUMBNAILER_STALL_NOTICE");
    if (pattern != NULL && notice != NULL && strstr(from, pattern) != NULL && atomic_exchange(&stalled, 1) == 0) {
        const int descriptor = open(notice, O_WRONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            const ssize_t written = write(descriptor, "s", 1);
            (void)written;
            close(descriptor);
        }
        for (;;) {
            pause(); /* a signal handler that returns comes back here */
        }
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}
