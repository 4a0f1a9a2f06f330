// How the host ends on inputs a file manager, a terminal or an old disk can hand it: ended by
// a signal in the middle of its work, file names that are not UTF-8 or that hold a newline,
// a URI whose path holds a NUL, an OUTPUT that is no regular file. Whatever the end: the
// documented status, exactly one line on standard error or none, nothing left in the
// temporary folder nor beside OUTPUT, and OUTPUT as it was unless a cover was drawn.

#include "CoverFixtures.h"
#include "TestArchives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Where the preloaded stall holds the host, and the signal the test then sends it.
struct Interruption {
    QByteArray stallAt; // a piece of the source path of the rename the host waits in
    int signalNumber = 0;
    std::function<void(pid_t)> whileHeld = {}; // looks at the held host before the signal
};

struct HostEnding {
    int status = -1; // 128 + the signal when one ended it, as a shell reports it
    QByteArray standardError;
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the built host with its arguments' bytes as they are (QProcess would pass them as
// UTF-8 text), `temporaryFolder` as its TMPDIR and the signals it handles at their defaults.
// With an interruption, the host is held in the rename named, then sent the signal there.
// With `standardErrorClosed`, its standard error is a pipe nobody reads any more, as when the
// file manager that started it has gone. A launcher (such as prlimit) starts the host in its
// own place.
HostEnding runHost(const QList<QByteArray>& arguments, const QString& temporaryFolder,
                   const std::optional<Interruption>& interruption, const QString& scratch,
                   bool standardErrorClosed = false, const QList<QByteArray>& launcher = {}) {
    const QByteArray host = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/vispero-thumbnailer"));
    QList<QByteArray> argumentList = launcher;
    argumentList += host;
    argumentList += arguments;
    const QByteArray program = argumentList.front();
    QList<char*> argv;
    for (QByteArray& argument : argumentList) {
        argv.append(argument.data());
    }
    argv.append(nullptr);

    const QByteArray notice = QFile::encodeName(scratch + QStringLiteral("/stalled"));
    QList<QByteArray> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const QByteArray entry(*variable);
        if (!entry.startsWith("TMPDIR=") && !entry.startsWith("LD_PRELOAD=") && !entry.startsWith("ASAN_OPTIONS=")) {
            environment.append(entry);
        }
    }
    environment.append("TMPDIR=" + QFile::encodeName(temporaryFolder));
    int noticeDescriptor = -1;
    if (interruption) {
        ::unlink(notice.constData());
        EXPECT_EQ(::mkfifo(notice.constData(), 0600), 0);
        // Open before the host starts: its open for writing then returns at once.
        noticeDescriptor = ::open(notice.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(noticeDescriptor, 0);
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int gonePipe[2] = {-1, -1};
    if (standardErrorClosed) {
        EXPECT_EQ(::pipe2(gonePipe, O_CLOEXEC), 0);
        ::close(gonePipe[0]);
        posix_spawn_file_actions_adddup2(&actions, gonePipe[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGXCPU, SIGALRM, SIGPIPE}) {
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
        ADD_FAILURE() << "cannot start the host: " << std::strerror(spawned);
        return {};
    }

    if (interruption) {
        // The host tells when it is held; the bound only keeps a broken host from hanging the test.
        pollfd held {noticeDescriptor, POLLIN, 0};
        const int ready = ::poll(&held, 1, 120000);
        EXPECT_EQ(ready, 1) << "the host never reached " << interruption->stallAt.constData();
        ::close(noticeDescriptor);
        if (ready == 1 && interruption->whileHeld) {
            interruption->whileHeld(pid);
        }
        ::kill(pid, ready == 1 ? interruption->signalNumber : SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    HostEnding ending;
    ending.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    ending.standardError = standardErrorClosed ? QByteArray() : readAll(QFile::decodeName(errorFile));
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

    const QByteArray line = "vispero-thumbnailer: ";
    const QByteArray usage = "; usage: vispero-thumbnailer [-s SIZE] INPUT OUTPUT";
    // The page of the comic is being extracted to the private folder: the host is at work.
    const QByteArray extracting = "/ComicPageImageGenerator/";
    // The PNG is written whole beside OUTPUT and is about to replace it.
    const QByteArray replacing = "/cover.png.";
    struct Case {
        QList<QByteArray> arguments;
        std::optional<Interruption> interruption;
        int status;
        QByteArray errorLine; // what the one line starts with; empty: no line
        QByteArray output;    // a PNG is drawn there only when the status is 0
        bool standardErrorClosed = false; // its line then goes nowhere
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
    };
    if (!device.isEmpty()) {
        cases.append({{comic, device}, std::nullopt, 2, line + comic + ": cannot write " + device + ": it is a device\n", device});
    }

    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').constData());
        writeBytes(output, olderPicture);
        const NodeState before = stateOf(testCase.output);
        const std::string besideBefore = entriesOf(folder.path());
        QTemporaryDir temporary(scratch.filePath(QStringLiteral("tmp-XXXXXX")));

        const HostEnding ending =
            runHost(QList<QByteArray> {"-s", "64"} + testCase.arguments, temporary.path(), testCase.interruption, scratch.path(),
                    testCase.standardErrorClosed);

        EXPECT_EQ(ending.status, testCase.status) << ending.standardError.constData();
        if (testCase.errorLine.isEmpty()) {
            EXPECT_EQ(ending.standardError.toStdString(), "");
        } else {
            EXPECT_EQ(ending.standardError.count('\n'), 1) << ending.standardError.constData();
            EXPECT_TRUE(ending.standardError.endsWith('\n'));
            EXPECT_TRUE(ending.standardError.startsWith(testCase.errorLine)) << ending.standardError.constData();
        }
        EXPECT_EQ(entriesOf(temporary.path()), "");
        EXPECT_EQ(entriesOf(folder.path()), besideBefore);
        if (testCase.status == 0) {
            EXPECT_EQ(QImage(QFile::decodeName(testCase.output), "PNG").size(), QSize(43, 64));
        } else {
            EXPECT_TRUE(stateOf(testCase.output) == before);
        }
    }
    EXPECT_EQ(readAll(comicName), comicBytes);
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
    const Interruption lookThenEnd {"/ComicPageImageGenerator/", SIGTERM, [&limits](pid_t pid) {
                                        for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/limits").arg(pid)).split('\n')) {
                                            if (line.startsWith("Max cpu time")) {
                                                limits = line.simplified();
                                            }
                                        }
                                    }};
    const HostEnding ending = runHost({"-s", "64", QFile::encodeName(comic), QFile::encodeName(folder.filePath(QStringLiteral("cover.png")))},
                                      temporary.path(), lookThenEnd, scratch.path(), false, {"prlimit", "--cpu=5:5", "--"});
    EXPECT_EQ(limits.toStdString(), "Max cpu time 4 5 seconds");
    EXPECT_EQ(ending.status, 128 + SIGTERM) << ending.standardError.constData();
    EXPECT_EQ(entriesOf(temporary.path()), "");
}
