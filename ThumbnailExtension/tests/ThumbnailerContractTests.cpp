// How the host ends on inputs a file manager, a terminal or an old disk can hand it: ended by
// a signal in the middle of its work, file names that are not UTF-8 or that hold a newline,
// a URI whose path holds a NUL, an OUTPUT that is no regular file, whose name is as long as
// names go or whose links loop, a closed standard stream, a caller's small limits. Whatever
// the end: the documented status, exactly one line on standard error or none, nothing left in
// the temporary folder nor beside OUTPUT, and OUTPUT as it was unless a cover was drawn.

#include "CoverFixtures.h"
#include "TestArchives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The file events of a host's work, one at a time: in the temporary folder, in each folder
// made in it as it comes (the private folder, its extraction folders), and in OUTPUT's folder.
class WorkEvents {
public:
    WorkEvents(const QByteArray& temporary, const QByteArray& outputFolder) : m_watch(::inotify_init1(IN_CLOEXEC)) {
        watch(temporary);
        watch(outputFolder);
    }
    ~WorkEvents() { ::close(m_watch); }
    WorkEvents(const WorkEvents&) = delete;
    WorkEvents& operator=(const WorkEvents&) = delete;

    // Waits for the next event; false once the process `ended` (a pidfd) has ended and no event
    // is left.
    bool next(int ended) {
        while (m_pending == 0) {
            pollfd watched[2] = {{m_watch, POLLIN, 0}, {ended, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            if ((watched[0].revents & POLLIN) != 0) {
                readEvents();
            } else if ((watched[1].revents & (POLLIN | POLLHUP)) != 0) {
                return false;
            }
        }
        --m_pending;
        return true;
    }

private:
    static constexpr std::uint32_t mask =
        IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ONLYDIR;

    void watch(const QByteArray& path) {
        const int descriptor = ::inotify_add_watch(m_watch, path.constData(), mask);
        if (descriptor >= 0) {
            m_paths.insert(descriptor, path);
        }
    }

    void readEvents() {
        alignas(inotify_event) char buffer[16384];
        const ssize_t size = ::read(m_watch, buffer, sizeof buffer);
        for (ssize_t offset = 0; offset < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            ++m_pending;
            if ((event->mask & (IN_CREATE | IN_ISDIR)) == (IN_CREATE | IN_ISDIR) && event->len > 0) {
                watch(m_paths.value(event->wd) + '/' + event->name);
            }
        }
    }

    int m_watch;
    QMap<int, QByteArray> m_paths;
    int m_pending = 0;
};

// Where the preloaded stall holds the host, and the signal the test then sends it.
struct Interruption {
    QByteArray stallAt; // a piece of the source path of the rename, or of the memfd's name, the host waits in
    int signalNumber = 0;
    // Looks at the held host before the signal; told the path or name it is held in. It sends the
    // signal itself when `signalNumber` is 0 (to one of the host's threads).
    std::function<void(pid_t, const QByteArray&)> whileHeld = {};
    // Once the signal is taken, the held call goes on: for a signal that changes nothing there.
    bool resumed = false;
};

// How the host is started.
struct HostStart {
    std::optional<QByteArray> temporaryFolder; // TMPDIR's bytes; none: unset
    std::optional<Interruption> interruption = std::nullopt;
    // Its standard error is a pipe nobody reads any more, as when the file manager that
    // started it has gone.
    bool standardErrorGone = false;
    int closedStream = -1; // a standard stream (0, 1, 2) it is started without
    QList<QByteArray> launcher = {}; // a program (such as prlimit) that starts the host in its own place
    QList<QByteArray> environment = {}; // variables set in its environment ("NAME=value"), over the test's own
    // Runs once the host has started, while the test waits for its end (to signal it).
    std::function<void(pid_t)> whileRunning = {};
};

struct HostEnding {
    int status = -1; // 128 + the signal when one ended it, as a shell reports it
    QByteArray standardError;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The signal mask on the line of a /proc status file that starts with `key`.
std::uint64_t maskIn(const QByteArray& status, const QByteArray& key) {
    const qsizetype at = status.indexOf('\n' + key);
    if (at < 0) {
        return 0;
    }
    const qsizetype start = at + 1 + key.size();
    const qsizetype end = status.indexOf('\n', start);
    return status.mid(start, end < 0 ? -1 : end - start).trimmed().toULongLong(nullptr, 16);
}

// Waits until the process has taken the signal sent to it or to its threads: none of its threads
// has it pending but for one that holds it off, nor the process but while all of them do. Or
// until the process has ended.
void waitUntilTaken(pid_t pid, int signalNumber) {
    const std::uint64_t bit = std::uint64_t(1) << (signalNumber - 1);
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    for (;;) {
        const QByteArray processStatus = readAll(process + QStringLiteral("/status"));
        if (processStatus.isEmpty()) {
            return; // ended
        }
        bool taken = true;
        bool allHoldItOff = true;
        const QStringList threads = QDir(process + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& thread : threads) {
            const QByteArray status = readAll(process + QStringLiteral("/task/") + thread + QStringLiteral("/status"));
            const bool holdsOff = (maskIn(status, "SigBlk:") & bit) != 0;
            allHoldItOff = allHoldItOff && holdsOff;
            taken = taken && ((maskIn(status, "SigPnd:") & bit) == 0 || holdsOff);
        }
        if (taken && ((maskIn(processStatus, "ShdPnd:") & bit) == 0 || allHoldItOff)) {
            return;
        }
        ::sched_yield();
    }
}

// Runs the built host with its arguments' bytes as they are (QProcess would pass them as
// UTF-8 text) and the signals it handles at their defaults. With an interruption, the host is
// held in the rename or capture named, then sent the signal there.
HostEnding runHost(const QList<QByteArray>& arguments, const HostStart& start, const QString& scratch) {
    const QByteArray host = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    QList<QByteArray> argumentList = start.launcher;
    argumentList += host;
    argumentList += arguments;
    const QByteArray program = argumentList.front();
    QList<char*> argv;
    for (QByteArray& argument : argumentList) {
        argv.append(argument.data());
    }
    argv.append(nullptr);

    const std::optional<Interruption>& interruption = start.interruption;
    const QByteArray notice = QFile::encodeName(scratch + QStringLiteral("/stalled"));
    QList<QByteArray> environment;
    QList<QByteArray> replaced = {"TMPDIR=", "LD_PRELOAD=", "ASAN_OPTIONS="};
    for (const QByteArray& variable : start.environment) {
        replaced.append(variable.left(variable.indexOf('=') + 1));
    }
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const QByteArray entry(*variable);
        if (std::none_of(replaced.cbegin(), replaced.cend(), [&entry](const QByteArray& name) { return entry.startsWith(name); })) {
            environment.append(entry);
        }
    }
    environment += start.environment;
    if (start.temporaryFolder) {
        environment.append("TMPDIR=" + *start.temporaryFolder);
    }
    int noticeDescriptor = -1;
    int resumeDescriptor = -1;
    if (interruption) {
        ::unlink(notice.constData());
        EXPECT_EQ(::mkfifo(notice.constData(), 0600), 0);
        if (!start.launcher.isEmpty()) {
            ::chmod(notice.constData(), 0666); // the launcher may start the host as another user
        }
        // Open before the host starts: its open for writing then returns at once.
        noticeDescriptor = ::open(notice.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(noticeDescriptor, 0);
        if (interruption->resumed) {
            const QByteArray resume = QFile::encodeName(scratch + QStringLiteral("/resume"));
            ::unlink(resume.constData());
            EXPECT_EQ(::mkfifo(resume.constData(), 0600), 0);
            // Open for both: the host's open for reading returns at once, its read waits for a byte.
            resumeDescriptor = ::open(resume.constData(), O_RDWR | O_CLOEXEC);
            EXPECT_GE(resumeDescriptor, 0);
            environment.append("THUMBNAILER_STALL_RESUME=" + resume);
        }
        environment.append(QByteArray("LD_PRELOAD=") + THUMBNAILER_STALL_LIBRARY);
        environment.append("THUMBNAILER_STALL_AT=" + interruption->stallAt);
        environment.append("THUMBNAILER_STALL_NOTICE=" + notice);
        environment.append("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    QList<char*> envp;
    for (QByteArray& entry : environment) {
        envp.append(entry.data());
    }
    envp.append(nullptr);

    const QByteArray errorFile = QFile::encodeName(scratch + QStringLiteral("/stderr"));
    const bool errorRead = !start.standardErrorGone && start.closedStream != STDERR_FILENO;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int gonePipe[2] = {-1, -1};
    if (start.standardErrorGone) {
        EXPECT_EQ(::pipe2(gonePipe, O_CLOEXEC), 0);
        ::close(gonePipe[0]);
        posix_spawn_file_actions_adddup2(&actions, gonePipe[1], STDERR_FILENO);
    } else if (errorRead) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (start.closedStream >= 0) {
        posix_spawn_file_actions_addclose(&actions, start.closedStream);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGXCPU, SIGALRM, SIGPIPE, SIGXFSZ}) {
        sigaddset(&defaults, signalNumber);
    }
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (gonePipe[1] >= 0) {
        ::close(gonePipe[1]);
    }
    if (spawned != 0) {
        ::close(noticeDescriptor);
        ::close(resumeDescriptor);
        ADD_FAILURE() << "cannot start the host: " << std::strerror(spawned);
        return {};
    }

    if (interruption) {
        // The host tells when it is held, and where; one that ends first never got there. The
        // bound only keeps a broken host from hanging the test.
        const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
        pollfd watched[2] = {{noticeDescriptor, POLLIN, 0}, {ended, POLLIN, 0}};
        const bool reached = ::poll(watched, 2, 120000) > 0 && (watched[0].revents & POLLIN) != 0;
        if (ended >= 0) {
            ::close(ended);
        }
        EXPECT_TRUE(reached) << "the host never reached " << interruption->stallAt.constData();
        QByteArray heldAt(8192, '\0');
        const ssize_t size = reached ? ::read(noticeDescriptor, heldAt.data(), std::size_t(heldAt.size())) : 0;
        heldAt.truncate(size > 0 ? qsizetype(size) : 0);
        heldAt.chop(heldAt.endsWith('\n') ? 1 : 0);
        ::close(noticeDescriptor);
        if (reached && interruption->whileHeld) {
            interruption->whileHeld(pid, heldAt);
        }
        ::kill(pid, reached ? interruption->signalNumber : SIGKILL);
        if (resumeDescriptor >= 0) {
            if (reached && interruption->signalNumber != 0) {
                waitUntilTaken(pid, interruption->signalNumber);
            }
            // Kept open until the host ends: the byte waits there for the host however late it
            // opens the FIFO.
            EXPECT_EQ(::write(resumeDescriptor, "", 1), 1);
        }
    }
    if (start.whileRunning) {
        start.whileRunning(pid);
    }
    // The host ends itself past its wall-time limit (30 s): the bound only keeps one that cannot
    // end (every thread stopped, every signal held off) from hanging the test.
    if (const int ended = int(::syscall(SYS_pidfd_open, pid, 0)); ended >= 0) {
        pollfd watched {ended, POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&watched, 1, 120000)) < 0 && errno == EINTR) {
        }
        ::close(ended);
        if (ready == 0) {
            ADD_FAILURE() << "the host did not end; killed";
            ::kill(pid, SIGKILL);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (resumeDescriptor >= 0) {
        ::close(resumeDescriptor);
    }
    HostEnding ending;
    ending.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    ending.standardError = errorRead ? readAll(QFile::decodeName(errorFile)) : QByteArray();
    return ending;
}

void writeBytes(const QByteArray& path, const QByteArray& data) {
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0) << path.constData();
    ASSERT_EQ(::write(descriptor, data.constData(), size_t(data.size())), data.size());
    ::close(descriptor);
}

// What a refused or interrupted run must leave as it was: the node OUTPUT names and, for a
// file, what it holds.
struct NodeState {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    QByteArray contents;
    bool operator==(const NodeState&) const = default;
};

NodeState stateOf(const QByteArray& path) {
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        return {};
    }
    return {true, status.st_mode, status.st_ino, status.st_rdev,
            S_ISREG(status.st_mode) ? readAll(QFile::decodeName(path)) : QByteArray()};
}

// The names a folder holds, for a failure message.
std::string entriesOf(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .join(QStringLiteral(" | "))
        .toStdString();
}

// Every node a folder holds, by the bytes of its name.
QMap<QByteArray, NodeState> folderState(const QByteArray& folder) {
    QMap<QByteArray, NodeState> nodes;
    DIR* directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        ADD_FAILURE() << "cannot read " << folder.constData();
        return nodes;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            nodes.insert(name, stateOf(folder + '/' + name));
        }
    }
    ::closedir(directory);
    return nodes;
}

// The names whose node was made, removed or changed, for a failure message.
std::string changedNames(const QMap<QByteArray, NodeState>& before, const QMap<QByteArray, NodeState>& after) {
    QList<QByteArray> changed;
    for (auto node = before.cbegin(); node != before.cend(); ++node) {
        if (!after.contains(node.key()) || !(after.value(node.key()) == node.value())) {
            changed.append(node.key());
        }
    }
    for (auto node = after.cbegin(); node != after.cend(); ++node) {
        if (!before.contains(node.key())) {
            changed.append(node.key());
        }
    }
    return changed.join(" | ").toStdString();
}

QByteArray percentEncodedPath(const QByteArray& path) {
    return path.toPercentEncoding("/");
}

} // namespace

TEST(VisperoThumbnailer, EndsAsDocumentedOnSignalsStrangeNamesAndOutputsThatAreNoFiles) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray comicBytes = readAll(comicName);
    // Named with Latin-1 bytes, as on an old disk; and with a newline.
    const QByteArray latin1 = base + "/bad\xff\xfename.cbz";
    writeBytes(latin1, comicBytes);
    const auto removeLatin1 = qScopeGuard([&latin1] { ::unlink(latin1.constData()); }); // QDir reads names as UTF-8
    const QByteArray withNewline = base + "/comic\nnewline.cbz";
    writeBytes(withNewline, comicBytes);
    const QByteArray missing = base + "/missing\n\xff.cbz";
    const QByteArray damaged = base + "/damaged.cbz";
    writeBytes(damaged, "no archive at all");

    const QByteArray output = base + "/cover.png";
    const QByteArray olderPicture = "an older picture";
    const QByteArray fifo = base + "/pipe.png";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray linkToFIFO = base + "/pipe-link.png";
    ASSERT_EQ(::symlink(fifo.constData(), linkToFIFO.constData()), 0);
    const QByteArray outputFolder = base + "/folder.png";
    ASSERT_EQ(::mkdir(outputFolder.constData(), 0700), 0);
    // A device node like /dev/null: one of the test's own where it may make one (as root, a
    // host that replaced the node would replace the system's), else the system's, which a
    // user other than root cannot replace anyway.
    QByteArray device = base + "/null.png";
    if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        device = ::geteuid() == 0 ? QByteArray() : QByteArray("/dev/null");
    }

    // Names as long as a folder takes (255 bytes), and from 241 bytes, where a temporary name
    // made of OUTPUT's and a suffix grows past that.
    const QByteArray longestName = base + '/' + QByteArray(251, 'n') + ".png";
    const QByteArray longName = base + '/' + QByteArray(237, 'n') + ".png";
    writeBytes(longestName, olderPicture);
    writeBytes(longName, olderPicture);
    // Links that loop, and a chain of links that ends at a name not yet there.
    const QByteArray loopStart = base + "/la.png";
    ASSERT_EQ(::symlink("lb.png", loopStart.constData()), 0);
    ASSERT_EQ(::symlink("la.png", (base + "/lb.png").constData()), 0);
    const QByteArray chain = base + "/chain.png";
    ASSERT_EQ(::symlink("dang.png", chain.constData()), 0);
    ASSERT_EQ(::symlink("missing.png", (base + "/dang.png").constData()), 0);

    const QByteArray line = "vispero-thumbnailer: ";
    const QByteArray usage = "; usage: vispero-thumbnailer [-s SIZE] INPUT OUTPUT";
    // The page of the comic is being extracted to the private folder: the host is at work.
    const QByteArray extracting = "/ComicPageImageGenerator/";
    // The PNG is written whole beside OUTPUT and is about to replace it.
    const QByteArray replacing = "/.vispero-thumbnailer-";
    // The host is about to capture what the libraries print: Qt's event loop is up.
    const QByteArray capturing = "vispero-thumbnailer-messages";
    // A standard stream the host was started without is /dev/null in it, not the next
    // descriptor it opened (Qt's wake-up descriptor, which the capture would then cover).
    const auto isNullIn = [](int stream) {
        return [stream](pid_t pid, const QByteArray&) {
            const QByteArray descriptor = "/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(stream);
            char target[256] = {};
            EXPECT_GT(::readlink(descriptor.constData(), target, sizeof target - 1), 0);
            EXPECT_STREQ(target, "/dev/null") << "descriptor " << stream;
        };
    };
    struct Case {
        QList<QByteArray> arguments;
        std::optional<Interruption> interruption;
        int status;
        QByteArray errorLine; // what the one line starts with; empty: no line
        QByteArray output;    // a PNG is drawn there (its links followed) only when the status is 0
        bool standardErrorGone = false; // its line then goes nowhere
        int closedStream = -1; // a closed standard error's line goes nowhere
        QList<QByteArray> launcher = {};
        QByteArray drawnAt = {}; // the one name the PNG replaces or makes, when not OUTPUT
    };
    QList<Case> cases = {
        {{comic, output}, Interruption {extracting, SIGTERM}, 128 + SIGTERM, line + comic + ": ended by SIGTERM\n", output},
        {{comic, output}, Interruption {extracting, SIGINT}, 128 + SIGINT, line + comic + ": ended by SIGINT\n", output},
        {{comic, output}, Interruption {extracting, SIGHUP}, 128 + SIGHUP, line + comic + ": ended by SIGHUP\n", output},
        // The processor-time limit strikes as the PNG is written (the signal it sends).
        {{withNewline, output}, Interruption {replacing, SIGXCPU}, 1,
         line + base + "/comic\\nnewline.cbz: the file takes too long to draw\n", output},
        {{latin1, output}, std::nullopt, 0, {}, output},
        {{"file://" + percentEncodedPath(latin1), output}, std::nullopt, 0, {}, output},
        {{missing, output}, std::nullopt, 1, line + base + "/missing\\n\\xff.cbz: NSPOSIXErrorDomain error 2: ", output},
        {{"file://" + percentEncodedPath(comic) + "%00.png", output}, std::nullopt, 2,
         line + "\"file://" + percentEncodedPath(comic) + "%00.png\" is not a local file URI (its path holds a NUL byte)" +
             usage + '\n',
         output},
        {{comic, fifo}, std::nullopt, 2, line + comic + ": cannot write " + fifo + ": it is a FIFO\n", fifo},
        {{comic, linkToFIFO}, std::nullopt, 2, line + comic + ": cannot write " + linkToFIFO + ": it is a FIFO\n", linkToFIFO},
        {{comic, outputFolder}, std::nullopt, 2, line + comic + ": cannot write " + outputFolder + ": it is a folder\n",
         outputFolder},
        // A failure told to a reader that has gone is still a failure, and still cleaned up.
        {{damaged, output}, std::nullopt, 1, {}, output, true},
        // Started without a standard stream (`2>&-`).
        {{comic, output}, Interruption {capturing, SIGTERM, isNullIn(STDIN_FILENO)}, 128 + SIGTERM,
         line + comic + ": ended by SIGTERM\n", output, false, STDIN_FILENO},
        {{comic, output}, Interruption {capturing, SIGTERM, isNullIn(STDOUT_FILENO)}, 128 + SIGTERM,
         line + comic + ": ended by SIGTERM\n", output, false, STDOUT_FILENO},
        {{comic, output}, Interruption {capturing, SIGTERM, isNullIn(STDERR_FILENO)}, 128 + SIGTERM, {}, output, false,
         STDERR_FILENO},
        {{comic, output}, std::nullopt, 0, {}, output, false, STDOUT_FILENO},
        {{comic, output}, std::nullopt, 0, {}, output, false, STDERR_FILENO},
        {{damaged, output}, std::nullopt, 1, line + damaged + ": ", output, false, STDOUT_FILENO},
        // OUTPUT's name as long as names go.
        {{comic, longestName}, std::nullopt, 0, {}, longestName},
        {{comic, longName}, std::nullopt, 0, {}, longName},
        {{comic, longestName}, Interruption {replacing, SIGTERM}, 128 + SIGTERM, line + comic + ": ended by SIGTERM\n",
         longestName},
        // Links given as OUTPUT: written through to the name they end at, never a link between.
        {{comic, loopStart}, std::nullopt, 2,
         line + comic + ": cannot write " + loopStart + ": Too many levels of symbolic links\n", loopStart},
        {{comic, chain}, std::nullopt, 0, {}, chain, false, -1, {}, base + "/missing.png"},
        // A caller's file size limit below what the host writes: the write fails, the host cleans up.
        {{comic, output}, std::nullopt, 1, line + comic + ": cannot write " + output + ": File too large\n", output, false,
         -1, {"prlimit", "--fsize=4096", "--"}},
    };
    if (!device.isEmpty()) {
        cases.append({{comic, device}, std::nullopt, 2, line + comic + ": cannot write " + device + ": it is a device\n", device});
    }

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').constData());
        writeBytes(output, olderPicture);
        const QMap<QByteArray, NodeState> besideBefore = folderState(base);
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));

        const HostStart start {QFile::encodeName(temporary.path()), testCase.interruption, testCase.standardErrorGone,
                               testCase.closedStream, testCase.launcher};
        const HostEnding ending = runHost(QList<QByteArray> {"-s", "64"} + testCase.arguments, start, scratch.path());

        EXPECT_EQ(ending.status, testCase.status) << ending.standardError.constData();
        if (testCase.errorLine.isEmpty()) {
            EXPECT_EQ(ending.standardError.toStdString(), "");
        } else {
            EXPECT_EQ(ending.standardError.count('\n'), 1) << ending.standardError.constData();
            EXPECT_TRUE(ending.standardError.endsWith('\n'));
            EXPECT_TRUE(ending.standardError.startsWith(testCase.errorLine)) << ending.standardError.constData();
        }
        EXPECT_EQ(entriesOf(temporary.path()), "");
        // Beside OUTPUT, only the name drawn at changes, and only on success.
        QMap<QByteArray, NodeState> besideAfter = folderState(base);
        QMap<QByteArray, NodeState> besideExpected = besideBefore;
        if (testCase.status == 0) {
            const QByteArray drawnAt = testCase.drawnAt.isEmpty() ? testCase.output : testCase.drawnAt;
            EXPECT_EQ(QImage(QFile::decodeName(drawnAt), "PNG").size(), QSize(43, 64));
            const QByteArray drawnName = drawnAt.mid(drawnAt.lastIndexOf('/') + 1);
            besideExpected.remove(drawnName);
            besideAfter.remove(drawnName);
        }
        EXPECT_EQ(changedNames(besideExpected, besideAfter), "");
    }
    EXPECT_EQ(readAll(comicName), comicBytes);
}

// Where the host makes its private folder: in TMPDIR only when it names a folder the user can
// write into by a path the work can name, else in /tmp (never in the root folder, as root; nor
// nowhere, as another user).
TEST(VisperoThumbnailer, MakesItsPrivateFolderInAFolderItCanWriteInto) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray writable = base + "/tmp";
    ASSERT_EQ(::mkdir(writable.constData(), 0700), 0);
    const QByteArray notUTF8 = base + "/tmp\xff";
    ASSERT_EQ(::mkdir(notUTF8.constData(), 0700), 0);
    const auto removeNotUTF8 = qScopeGuard([&notUTF8] { ::rmdir(notUTF8.constData()); }); // QDir reads names as UTF-8

    const QList<std::pair<std::optional<QByteArray>, QByteArray>> cases = {
        {writable, writable},
        {base + "/missing", "/tmp"},
        {notUTF8, "/tmp"},
        {QFile::encodeName(comic), "/tmp"},
        {"tmp", "/tmp"},
        {std::nullopt, "/tmp"},
    };
    for (const auto& [temporaryFolder, expectedParent] : cases) {
        SCOPED_TRACE(temporaryFolder.value_or("(unset)").constData());
        QByteArray heldAt;
        const Interruption lookThenEnd {"/ComicPageImageGenerator/", SIGTERM,
                                        [&heldAt](pid_t, const QByteArray& path) { heldAt = path; }};
        const HostEnding ending = runHost({"-s", "64", QFile::encodeName(comic), base + "/cover.png"},
                                          HostStart {temporaryFolder, lookThenEnd}, scratch.path());
        EXPECT_EQ(ending.status, 128 + SIGTERM) << ending.standardError.constData();
        const QByteArray prefix = expectedParent + "/vispero-thumbnailer-";
        EXPECT_TRUE(heldAt.startsWith(prefix)) << heldAt.constData();
        const QByteArray privateFolder = heldAt.left(heldAt.indexOf('/', prefix.size()));
        struct stat status {};
        EXPECT_NE(::lstat(privateFolder.constData(), &status), 0) << privateFolder.constData() << " is left";
    }
}

// The same as another user, for whom a missing TMPDIR named the root folder, out of its reach,
// and a TMPDIR may name a folder it cannot write into.
TEST(VisperoThumbnailer, AsAnotherUserMakesItsPrivateFolderInAFolderItCanWriteInto) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        GTEST_SKIP() << "starting the host as another user takes root and setpriv";
    }
    // Reached, read and written by the other user: outside the tests' own temporary folder.
    QTemporaryDir folder(QStringLiteral("/tmp/VisperoTests-other-user-XXXXXX"));
    QTemporaryDir scratch(QStringLiteral("/tmp/VisperoTests-other-user-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0711), 0);
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    ASSERT_EQ(::chmod(QFile::encodeName(comic).constData(), 0644), 0);
    const QByteArray notWritable = base + "/root-only";
    ASSERT_EQ(::mkdir(notWritable.constData(), 0755), 0);

    for (const QByteArray& temporaryFolder : {base + "/missing", notWritable}) {
        SCOPED_TRACE(temporaryFolder.constData());
        QByteArray heldAt;
        const Interruption lookThenEnd {"/ComicPageImageGenerator/", SIGTERM,
                                        [&heldAt](pid_t, const QByteArray& path) { heldAt = path; }};
        const HostEnding ending = runHost(
            {"-s", "64", QFile::encodeName(comic), base + "/cover.png"},
            HostStart {temporaryFolder, lookThenEnd, false, -1, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"}},
            scratch.path());
        EXPECT_EQ(ending.status, 128 + SIGTERM) << ending.standardError.constData();
        const QByteArray prefix = "/tmp/vispero-thumbnailer-";
        EXPECT_TRUE(heldAt.startsWith(prefix)) << heldAt.constData();
        const QByteArray privateFolder = heldAt.left(heldAt.indexOf('/', prefix.size()));
        struct stat status {};
        EXPECT_NE(::lstat(privateFolder.constData(), &status), 0) << privateFolder.constData() << " is left";
    }
}

// A caller's processor-time limit whose soft and hard values are one (`ulimit -t`): at the
// hard one the kernel kills with SIGKILL, which leaves the private folder behind, so the host
// takes its soft limit a second lower and its own handler still ends it.
TEST(VisperoThumbnailer, ACallersEqualProcessorTimeLimitsStillLetItCleanUp) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QString comic = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comic, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
    QByteArray limits;
    const Interruption lookThenEnd {"/ComicPageImageGenerator/", SIGTERM, [&limits](pid_t pid, const QByteArray&) {
                                        for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/limits").arg(pid)).split('\n')) {
                                            if (line.startsWith("Max cpu time")) {
                                                limits = line.simplified();
                                            }
                                        }
                                    }};
    const HostEnding ending =
        runHost({"-s", "64", QFile::encodeName(comic), QFile::encodeName(folder.filePath(QStringLiteral("cover.png")))},
                HostStart {QFile::encodeName(temporary.path()), lookThenEnd, false, -1, {"prlimit", "--cpu=5:5", "--"}},
                scratch.path());
    EXPECT_EQ(limits.toStdString(), "Max cpu time 4 5 seconds");
    EXPECT_EQ(ending.status, 128 + SIGTERM) << ending.standardError.constData();
    EXPECT_EQ(entriesOf(temporary.path()), "");
}

// A signal that comes as the host ends, once main has returned and the destructors of static
// objects have run, leaves the end as it was: the status and the line (or none) of the same
// run without it, its PNG, and nothing left in the temporary folder. Memory freed by then is
// made to read wrong, as once it is used again: glibc's allocator fills what is freed, its
// per-thread cache (which keeps freed memory as it was) off.
TEST(VisperoThumbnailer, ASignalAsItEndsLeavesItsEndAsItWas) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray damaged = base + "/damaged.cbz";
    writeBytes(damaged, "no archive at all");
    const QByteArray output = base + "/cover.png";
    const QList<QByteArray> freedMemoryReadsWrong = {"MALLOC_PERTURB_=165", "GLIBC_TUNABLES=glibc.malloc.tcache_count=0"};

    const QList<std::pair<QByteArray, int>> cases = {
        {comic, SIGTERM}, {comic, SIGINT}, {comic, SIGHUP}, {comic, SIGXCPU}, {comic, SIGALRM},
        {damaged, SIGTERM}, {damaged, SIGHUP},
    };
    for (const auto& [input, signalNumber] : cases) {
        SCOPED_TRACE(input.constData() + (std::string(" ") + ::sigabbrev_np(signalNumber)));
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
        const QList<QByteArray> arguments = {"-s", "64", input, output};
        ::unlink(output.constData());
        const HostEnding expected = runHost(arguments, HostStart {QFile::encodeName(temporary.path()), std::nullopt, false,
                                                                  -1, {}, freedMemoryReadsWrong},
                                            scratch.path());
        ASSERT_EQ(expected.status, input == comic ? 0 : 1) << expected.standardError.constData();
        const QSize expectedSize = QImage(QFile::decodeName(output), "PNG").size();
        ::unlink(output.constData());

        // Sent to the main thread, the one held, which alone takes it then.
        const auto toTheMainThread = [signalNumber](pid_t pid, const QByteArray&) { ::tgkill(pid, pid, signalNumber); };
        const HostStart atTheEnd {QFile::encodeName(temporary.path()), Interruption {":exit", 0, toTheMainThread}, false, -1,
                                  {}, freedMemoryReadsWrong};
        const HostEnding ending = runHost(arguments, atTheEnd, scratch.path());

        EXPECT_EQ(ending.status, expected.status) << ending.standardError.constData();
        EXPECT_EQ(ending.standardError.toStdString(), expected.standardError.toStdString());
        EXPECT_EQ(QImage(QFile::decodeName(output), "PNG").size(), expectedSize);
        EXPECT_EQ(entriesOf(temporary.path()), "");
    }
}

// Signals at moments drawn at random, from the making of the private folder (the handlers are
// in place from before it) to a little past the end of a run: whatever the moment, the host
// either finished (status 0, its PNG, no line) or was ended by the signal (the signal's status
// and its exact line; OUTPUT as it was, or the PNG whole when the signal came as it was put in
// place), and nothing is left in the temporary folder or beside OUTPUT. The signal goes to the
// process or to one of its threads, as the system may hand a process's signal to any of them.
// Each outcome is checked whole, so the moments only spread the runs over the host's work.
TEST(VisperoThumbnailer, ASignalAtAnyMomentEndsItAsDocumentedAndLeavesNothing) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red, QSize(1200, 1800))},
                                               {QStringLiteral("02.jpg"), VisperoTesting::solidPage(Qt::blue)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray output = base + "/cover.png";
    const QByteArray olderPicture = "an older picture";
    const QList<QByteArray> arguments = {"-s", "64", comic, output};
    const QByteArray line = "vispero-thumbnailer: " + comic;

    // The moments are the host's own steps, not times: the file events of its work (the private
    // folder made, pages extracted into it, the PNG written beside OUTPUT and renamed over it,
    // all removed), counted as they come, however fast or slow the machine runs it.
    const QByteArray outputFolder = QFile::encodeName(folder.path());

    // How many such events a run has here: the moments are drawn over them, and a little past.
    int workEvents = 0;
    {
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
        auto events = std::make_shared<WorkEvents>(QFile::encodeName(temporary.path()), outputFolder);
        HostStart plain {QFile::encodeName(temporary.path())};
        plain.whileRunning = [events, &workEvents](pid_t pid) {
            const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
            while (events->next(ended)) {
                ++workEvents;
            }
            ::close(ended);
        };
        const HostEnding ending = runHost(arguments, plain, scratch.path());
        ASSERT_EQ(ending.status, 0) << ending.standardError.constData();
        ASSERT_GT(workEvents, 0);
    }
    const QSize coverSize = QImage(QFile::decodeName(output), "PNG").size();
    ASSERT_FALSE(coverSize.isEmpty());

    std::mt19937 random(1234);
    const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGXCPU};
    constexpr int runs = 48;
    for (int run = 0; run < runs; ++run) {
        const int signalNumber = endingSignals[std::uniform_int_distribution<int>(0, 3)(random)];
        const int moment = std::uniform_int_distribution<int>(1, workEvents * 5 / 4 + 1)(random);
        const bool toOneThread = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        const unsigned threadChoice = std::uniform_int_distribution<unsigned>()(random);
        SCOPED_TRACE("run " + std::to_string(run) + ": " + ::sigabbrev_np(signalNumber) + " at event " + std::to_string(moment) +
                     " of " + std::to_string(workEvents) + (toOneThread ? " to one thread" : ""));
        writeBytes(output, olderPicture);
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
        auto events = std::make_shared<WorkEvents>(QFile::encodeName(temporary.path()), outputFolder);
        HostStart start {QFile::encodeName(temporary.path())};
        start.whileRunning = [=](pid_t pid) {
            const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
            bool running = true;
            for (int seen = 0; seen < moment && running; ++seen) {
                running = events->next(ended);
            }
            ::close(ended);
            if (!running) {
                return; // it ended first
            }
            const QStringList threads =
                QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (toOneThread && !threads.isEmpty()) {
                ::tgkill(pid, pid_t(threads.at(qsizetype(threadChoice % unsigned(threads.size()))).toInt()), signalNumber);
            } else {
                ::kill(pid, signalNumber);
            }
        };
        const HostEnding ending = runHost(arguments, start, scratch.path());

        const QByteArray written = readAll(QFile::decodeName(output));
        const bool coverWritten = QImage::fromData(written, "PNG").size() == coverSize;
        if (ending.status == 0) {
            EXPECT_EQ(ending.standardError.toStdString(), "");
            EXPECT_TRUE(coverWritten);
        } else {
            const bool limit = signalNumber == SIGXCPU;
            EXPECT_EQ(ending.status, limit ? 1 : 128 + signalNumber);
            EXPECT_EQ(ending.standardError.toStdString(),
                      (line + (limit ? QByteArray(": the file takes too long to draw\n")
                                     : ": ended by SIG" + QByteArray(::sigabbrev_np(signalNumber)) + '\n'))
                          .toStdString());
            EXPECT_TRUE(written == olderPicture || coverWritten);
        }
        EXPECT_EQ(entriesOf(temporary.path()), "");
        EXPECT_EQ(entriesOf(folder.path()), "comic.cbz | cover.png");
    }
}

// A signal taken by a thread other than the one at work (the system may hand a process's
// signal to any of them; here an idle one the test preloads) while that one is held in its
// page's extraction, held to go on as soon as the private folder is removed: the host stops the
// work before it removes anything, so no failure of the work on what was removed ends the host
// with its own line, and no worker makes the folder again. The host ends with the signal's
// line and status and leaves nothing.
TEST(VisperoThumbnailer, ASignalOnAnotherThreadStopsTheWorkBeforeItRemovesTheFolder) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray output = base + "/cover.png";
    const QByteArray olderPicture = "an older picture";
    const QByteArray line = "vispero-thumbnailer: " + comic;

    const QList<std::pair<int, QByteArray>> cases = {
        {SIGTERM, line + ": ended by SIGTERM\n"},
        {SIGHUP, line + ": ended by SIGHUP\n"},
        {SIGXCPU, line + ": the file takes too long to draw\n"},
    };
    for (const auto& [signalNumber, expectedLine] : cases) {
        SCOPED_TRACE(::sigabbrev_np(signalNumber));
        writeBytes(output, olderPicture);
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
        bool signalled = false;
        // Told the idle thread's id after the held path.
        const auto toTheIdleThread = [&signalled, signalNumber](pid_t pid, const QByteArray& heldAt) {
            const pid_t idle = heldAt.mid(heldAt.lastIndexOf('\t') + 1).toInt();
            signalled = idle > 0 && ::tgkill(pid, idle, signalNumber) == 0;
        };
        const HostStart start {QFile::encodeName(temporary.path()),
                               Interruption {"/ComicPageImageGenerator/", 0, toTheIdleThread},
                               false,
                               -1,
                               {},
                               {"THUMBNAILER_STALL_RELEASE=1"}};
        const HostEnding ending = runHost({"-s", "64", comic, output}, start, scratch.path());

        ASSERT_TRUE(signalled);
        EXPECT_EQ(ending.status, signalNumber == SIGXCPU ? 1 : 128 + signalNumber) << ending.standardError.constData();
        EXPECT_EQ(ending.standardError.toStdString(), expectedLine.toStdString());
        EXPECT_EQ(entriesOf(temporary.path()), "");
        EXPECT_EQ(readAll(QFile::decodeName(output)), olderPicture);
    }
}

// SIGRTMIN is the host's own signal for stopping its threads as a signal ends it. Sent from
// outside, to the process or to each of its threads while the host is at work, it changes
// nothing: the host goes on to its cover, or a SIGTERM after it still ends the host with its
// line and status, leaving nothing behind.
TEST(VisperoThumbnailer, ItsOwnSignalForStoppingThreadsSentFromOutsideChangesNothing) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray output = base + "/cover.png";
    const QByteArray olderPicture = "an older picture";

    // How it is sent: by kill(2) to the process, by tgkill(2) to each of its threads, or queued
    // to the process with the host's own process as its sender (a queued signal's sender is the
    // caller's to say, but not the code that tgkill gives).
    enum class Sending { toTheProcess, toEachThread, queuedInItsName };
    const auto fromOutside = [](Sending sending) {
        return [sending](pid_t pid, const QByteArray&) {
            const int parkingSignal = SIGRTMIN;
            if (sending == Sending::toEachThread) {
                for (const QString& thread :
                     QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    ::tgkill(pid, pid_t(thread.toInt()), parkingSignal);
                }
            } else if (sending == Sending::queuedInItsName) {
                siginfo_t information {};
                information.si_signo = parkingSignal;
                information.si_code = SI_QUEUE;
                information.si_pid = pid;
                information.si_uid = ::getuid();
                ASSERT_EQ(::syscall(SYS_rt_sigqueueinfo, pid, parkingSignal, &information), 0) << std::strerror(errno);
            } else {
                ::kill(pid, parkingSignal);
            }
            waitUntilTaken(pid, parkingSignal);
        };
    };
    // The signal sent after it, or none: the page's extraction, held meanwhile, then goes on.
    const QList<std::pair<Sending, int>> cases = {
        {Sending::toTheProcess, 0},       {Sending::toEachThread, 0}, {Sending::queuedInItsName, 0},
        {Sending::toTheProcess, SIGTERM}, {Sending::toEachThread, SIGTERM},
    };
    for (const auto& [sending, thenSignal] : cases) {
        SCOPED_TRACE(std::string(sending == Sending::toEachThread      ? "to each thread"
                                 : sending == Sending::queuedInItsName ? "queued in its name"
                                                                       : "to the process") +
                     ", then " + (thenSignal != 0 ? ::sigabbrev_np(thenSignal) : "nothing"));
        writeBytes(output, olderPicture);
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
        const HostStart start {QFile::encodeName(temporary.path()),
                               Interruption {"/ComicPageImageGenerator/", thenSignal, fromOutside(sending), thenSignal == 0}};
        const HostEnding ending = runHost({"-s", "64", comic, output}, start, scratch.path());

        if (thenSignal == 0) {
            EXPECT_EQ(ending.status, 0) << ending.standardError.constData();
            EXPECT_EQ(ending.standardError.toStdString(), "");
            EXPECT_EQ(QImage(QFile::decodeName(output), "PNG").size(), QSize(43, 64));
        } else {
            EXPECT_EQ(ending.status, 128 + thenSignal) << ending.standardError.constData();
            EXPECT_EQ(ending.standardError.toStdString(), ("vispero-thumbnailer: " + comic + ": ended by SIGTERM\n").toStdString());
            EXPECT_EQ(readAll(QFile::decodeName(output)), olderPicture);
        }
        EXPECT_EQ(entriesOf(temporary.path()), "");
        EXPECT_EQ(entriesOf(folder.path()), "comic.cbz | cover.png");
    }
}

// Standard error is swapped for the capture of the libraries' messages, and put back once the
// work is done. A signal taken at either step, on the thread making it or on another one,
// finds the real standard error for its line: the host ends as it would anywhere else, by the
// signal with its line during the work, as it had decided once the work is done.
TEST(VisperoThumbnailer, ASignalAsStandardErrorIsSwappedForTheCaptureStillWritesItsLineThere) {
    QTemporaryDir folder;
    QTemporaryDir scratch;
    const QByteArray base = QFile::encodeName(folder.path());
    const QString comicName = folder.filePath(QStringLiteral("comic.cbz"));
    FilePacking::Testing::writeZip(comicName, {{QStringLiteral("01.jpg"), VisperoTesting::solidPage(Qt::red)}});
    const QByteArray comic = QFile::encodeName(comicName);
    const QByteArray damaged = base + "/damaged.cbz";
    writeBytes(damaged, "no archive at all");
    const QByteArray output = base + "/cover.png";
    const QByteArray olderPicture = "an older picture";
    const QByteArray line = "vispero-thumbnailer: ";

    struct Case {
        QByteArray heldAt;
        QByteArray input;
        int status;
        QByteArray errorLine; // what the one line starts with
    };
    const QList<Case> cases = {
        // The capture is in place, not yet known to the handler on the old code.
        {":dup2 onto stderr 1", comic, 128 + SIGTERM, line + comic + ": ended by SIGTERM\n"},
        // The real standard error is back, then the copy kept of it is no longer needed.
        {":dup2 onto stderr 2", damaged, 1, line + damaged + ": "},
        {":close after the restore", damaged, 1, line + damaged + ": "},
    };
    for (const Case& testCase : cases) {
        for (const bool onAnotherThread : {false, true}) {
            SCOPED_TRACE(testCase.heldAt.constData() + std::string(onAnotherThread ? ", on another thread" : ""));
            writeBytes(output, olderPicture);
            QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));
            // Held at work, the signal ends the host there; once the work is done, it changes
            // nothing, and the host goes on.
            const bool endedThere = testCase.status == 128 + SIGTERM;
            Interruption interruption {testCase.heldAt, SIGTERM, {}, !endedThere};
            QList<QByteArray> environment;
            if (onAnotherThread) {
                // Told the id of an idle thread of the preloaded library's after the name.
                interruption.signalNumber = 0;
                interruption.whileHeld = [endedThere](pid_t pid, const QByteArray& heldAt) {
                    const pid_t idle = heldAt.mid(heldAt.lastIndexOf('\t') + 1).toInt();
                    ASSERT_GT(idle, 0);
                    ASSERT_EQ(::tgkill(pid, idle, SIGTERM), 0);
                    if (!endedThere) {
                        waitUntilTaken(pid, SIGTERM);
                    }
                };
                environment.append("THUMBNAILER_STALL_RELEASE=1");
            }
            const HostStart start {QFile::encodeName(temporary.path()), interruption, false, -1, {}, environment};
            const HostEnding ending = runHost({"-s", "64", testCase.input, output}, start, scratch.path());

            EXPECT_EQ(ending.status, testCase.status) << ending.standardError.constData();
            EXPECT_EQ(ending.standardError.count('\n'), 1) << ending.standardError.constData();
            EXPECT_TRUE(ending.standardError.startsWith(testCase.errorLine)) << ending.standardError.constData();
            EXPECT_EQ(readAll(QFile::decodeName(output)), olderPicture);
            EXPECT_EQ(entriesOf(temporary.path()), "");
        }
    }
}
