/* Preloaded into the thumbnailer host by its tests (LD_PRELOAD) to hold it in the middle of
 * its work, whatever the machine's speed: the first rename(2) whose source path, or
 * memfd_create(2) whose name, holds $THUMBNAILER_STALL_AT tells the test so, writing that path
 * or name and a newline to the FIFO $THUMBNAILER_STALL_NOTICE, and never returns. The host
 * then waits there (a comic's page being extracted, the PNG about to replace OUTPUT, the
 * capture of the libraries' messages about to start) until the test ends it with a signal.
 * With $THUMBNAILER_STALL_AT holding ":exit" the host is held as it ends instead, once main
 * has returned and the destructors of its static objects have run: it tells the test so (the
 * name ":exit"), waits there for one signal to be handled on its main thread and goes on
 * ending.
 * The swap of standard error for the capture of the libraries' messages, and its restoration,
 * are named too, each once it is done: the n-th dup2(2) onto descriptor 2 is ":dup2 onto
 * stderr n" (1: the capture in place, 2: the real standard error back), and the first close(2)
 * on the same thread after the second is ":close after the restore".
 * With $THUMBNAILER_STALL_RESUME naming a FIFO, a held rename or dup2 goes on once the test
 * writes a byte there, instead of waiting for good.
 * With $THUMBNAILER_STALL_RELEASE set, a thread of this library's own is started as the
 * host is held, idle (waiting for signals, holding nothing), and its id follows the name
 * (after a tab), for the test to send it a signal; and a held rename goes on once the folder
 * holding its source is removed (rmdir(2)) by another thread: that one then waits until the
 * held thread is back from the rename and stays there for good, as if slow; unless the held
 * thread cannot go on, having been stopped with every signal held off, and then the remover
 * goes on at once.
 * Every other call is the system's own. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static atomic_int stalled;
static char heldPath[4096];
static atomic_int heldThread;  /* its id, once held in a rename */
static atomic_int released;    /* the held rename may go on */
static atomic_int back;        /* the held rename has gone on */

static atomic_int idleThread;  /* this library's own */

static const int wakeSignal = SIGUSR2;

static void wake(int signalNumber) { (void)signalNumber; }

static void* idle(void* unused) {
    (void)unused;
    atomic_store(&idleThread, (int)gettid());
    for (;;) {
        pause();
    }
    return NULL;
}

/* Whether the host is held here: the first call whose name holds the pattern, told to the test. */
static int isHeld(const char* name) {
    const char* pattern = getenv("THUMBNAILER_STALL_AT");
    const char* notice = getenv("THUMBNAILER_STALL_NOTICE");
    if (pattern == NULL || notice == NULL || strstr(name, pattern) == NULL || atomic_exchange(&stalled, 1) != 0) {
        return 0;
    }
    if (getenv("THUMBNAILER_STALL_RELEASE") != NULL && strlen(name) < sizeof heldPath) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = wake;
        sigemptyset(&action.sa_mask);
        sigaction(wakeSignal, &action, NULL);
        strcpy(heldPath, name);
        atomic_store(&heldThread, (int)gettid());
        pthread_t thread;
        if (pthread_create(&thread, NULL, idle, NULL) == 0) {
            pthread_detach(thread);
            while (atomic_load(&idleThread) == 0) {
                sched_yield();
            }
        }
    }
    const int descriptor = open(notice, O_WRONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        char line[4096];
        const int length = getenv("THUMBNAILER_STALL_RELEASE") != NULL
                               ? snprintf(line, sizeof line, "%s\t%d\n", name, atomic_load(&idleThread))
                               : snprintf(line, sizeof line, "%s\n", name);
        const ssize_t written = write(descriptor, line, length > 0 && length < (int)sizeof line ? (size_t)length : 0);
        (void)written;
        close(descriptor);
    }
    return 1;
}

static void stallIfNamed(const char* name) {
    if (!isHeld(name)) {
        return;
    }
    const char* resume = getenv("THUMBNAILER_STALL_RESUME");
    if (resume != NULL) {
        const int descriptor = open(resume, O_RDONLY | O_CLOEXEC);
        char byte = 0;
        while (descriptor >= 0 && read(descriptor, &byte, 1) < 0) {
            /* a signal handler that returns comes back here */
        }
        if (descriptor >= 0) {
            close(descriptor);
            return;
        }
    }
    while (atomic_load(&released) == 0) {
        pause(); /* a signal handler that returns comes back here */
    }
}

/* The mask on the line of /proc/self/task/<thread>/status that starts with `key`. */
static uint64_t maskOf(const char* status, const char* key) {
    const char* line = strstr(status, key);
    uint64_t mask = 0;
    for (const char* digit = line != NULL ? line + strlen(key) : ""; *digit != '\n' && *digit != '\0'; ++digit) {
        if (*digit >= '0' && *digit <= '9') {
            mask = mask << 4 | (uint64_t)(*digit - '0');
        } else if (*digit >= 'a' && *digit <= 'f') {
            mask = mask << 4 | (uint64_t)(*digit - 'a' + 10);
        }
    }
    return mask;
}

/* Whether the thread has the signal pending while holding it off: it cannot take it. Read with
 * system calls only, from the host's signal handler, while other threads may be stopped
 * anywhere (holding the allocator's lock). */
static int cannotTake(int thread, int signalNumber) {
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/status", thread);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    char status[4096];
    const ssize_t size = read(file, status, sizeof status - 1);
    close(file);
    status[size > 0 ? size : 0] = '\0';
    const uint64_t bit = (uint64_t)1 << (signalNumber - 1);
    return (maskOf(status, "\nSigPnd:") & bit) != 0 && (maskOf(status, "\nSigBlk:") & bit) != 0;
}

int rmdir(const char* path) {
    const int result = (int)syscall(SYS_rmdir, path);
    const int thread = atomic_load(&heldThread);
    const size_t length = strlen(path);
    if (result != 0 || thread == 0 || thread == (int)gettid() || strncmp(heldPath, path, length) != 0 ||
        heldPath[length] != '/' || atomic_exchange(&released, 1) != 0) {
        return result;
    }
    syscall(SYS_tgkill, getpid(), thread, wakeSignal);
    for (;;) {
        if (atomic_load(&back) != 0) {
            for (;;) {
                pause();
            }
        }
        if (cannotTake(thread, wakeSignal)) {
            return result;
        }
        const struct timespec interval = {0, 200000};
        nanosleep(&interval, NULL);
    }
}

/* Run by exit() once the destructors of static objects have run, as the libraries are
 * finalised (this one among the last, loaded first). Signals are held off until the test is
 * told, then taken in sigsuspend(), which returns once a handler has: the test sends its
 * signal to this thread (the main one), as other threads may still be there to take one. */
__attribute__((destructor)) static void stallAtExit(void) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    if (isHeld(":exit")) {
        sigsuspend(&previous);
    }
    sigprocmask(SIG_SETMASK, &previous, NULL);
}

int rename(const char* from, const char* to) {
    stallIfNamed(from);
    const int result = renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (atomic_load(&released) != 0 && atomic_load(&heldThread) == (int)gettid()) {
        atomic_store(&back, 1);
    }
    return result;
}

int memfd_create(const char* name, unsigned int flags) {
    stallIfNamed(name);
    return (int)syscall(SYS_memfd_create, name, flags);
}

static atomic_int dup2OntoStandardError; /* how many so far */
static atomic_int restoringThread;       /* the one that put standard error back, until its next close */

int dup2(int from, int to) {
    /* dup3 refuses equal descriptors, which dup2 answers when `from` is open. */
    const int result = from == to ? (fcntl(from, F_GETFD) < 0 ? -1 : to) : (int)syscall(SYS_dup3, from, to, 0);
    if (result == STDERR_FILENO) {
        const int count = atomic_fetch_add(&dup2OntoStandardError, 1) + 1;
        if (count == 2) {
            atomic_store(&restoringThread, (int)gettid());
        }
        char name[64];
        snprintf(name, sizeof name, ":dup2 onto stderr %d", count);
        stallIfNamed(name);
    }
    return result;
}

int close(int descriptor) {
    const int result = (int)syscall(SYS_close, descriptor);
    const int thread = (int)gettid();
    if (atomic_load(&restoringThread) == thread && atomic_compare_exchange_strong(&restoringThread, &(int){thread}, 0)) {
        stallIfNamed(":close after the restore");
    }
    return result;
}
