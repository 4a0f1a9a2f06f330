/*
 * Checks the memory figures of ProcessInfo and the version reported by SystemVersion. Most memory
 * tests build a small tree of proc and cgroup files in a temporary folder and point ProcessInfo at
 * it with a scoped override, then rewrite single files to move the expected minimum. The data
 * limit is the exception: it is set on the real process and compared with a usage figure from the
 * fake tree. The version tests change the process environment, so they clear the variable before
 * and after.
 */
#include <Platform/ProcessInfo.h>
#include <Platform/SystemVersion.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "WriteFile.h"

using namespace Platform;

TEST(ProcessInfo, AvailableMemoryIsTheTightestCgroupHeadroom) {
    QTemporaryDir root;
    const QString r = root.path();
    // The path after "0::" names the process's cgroup, which is looked up below /sys/fs/cgroup.
    writeFile(r + "/proc/self/cgroup", "0::/user.slice/app\n");
    writeFile(r + "/proc/meminfo", "MemTotal: 1000 kB\nMemAvailable:     2048 kB\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.max", "max\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.current", "100\n");
    ProcessInfo::FileSystemRootOverride override(r);

    EXPECT_EQ(ProcessInfo::availableMemory(), 2048u * 1024) << "no limit: MemAvailable";

    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.max", "1000\n");
    // 1000 allowed minus 100 in use leaves 900 bytes, far below the 2 MiB of MemAvailable.
    EXPECT_EQ(ProcessInfo::availableMemory(), 900u);

    writeFile(r + "/sys/fs/cgroup/user.slice/memory.max", "700\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/memory.current", "600\n");
    // The parent leaves 700 - 600 = 100, less than the 900 of the child, and the smallest figure
    // wins.
    EXPECT_EQ(ProcessInfo::availableMemory(), 100u) << "an ancestor's limit is tighter";

    writeFile(r + "/sys/fs/cgroup/user.slice/memory.current", "800\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "usage over the limit: none left, a known figure";
}

// Sets the soft limit of `resource` for the test's length; the old one comes back after.
class SoftLimit {
public:
    SoftLimit(int resource, rlim_t value) : m_resource(resource) {
        // Starting from the current limits keeps the hard limit as it is, so only the soft one
        // moves and it can be put back.
        getrlimit(resource, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = value;
        EXPECT_EQ(setrlimit(resource, &limit), 0);
    }
    ~SoftLimit() { setrlimit(m_resource, &m_previous); }

private:
    int m_resource;
    rlimit m_previous {};
};

// The process's data segment, in kB, as the system counts it against RLIMIT_DATA.
quint64 dataKibibytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:")) {
            // Skips the 7 characters of "VmData:" and collapses tabs and spaces, so "\t 1234 kB"
            // becomes "1234 kB" and its first word 1234.
            return line.mid(7).simplified().split(' ').value(0).toULongLong();
        }
    }
    ADD_FAILURE() << "no VmData";
    return 0;
}

TEST(ProcessInfo, AvailableMemoryIsNoMoreThanTheProcesssOwnLimitsLeave) {
    // A limit a tebibyte above what the process uses (a sanitizer's shadow memory counts),
    // against a usage read from a status file.
    const quint64 limitKibibytes = dataKibibytes() + (quint64(1) << 30);
    rlimit hard {};
    getrlimit(RLIMIT_DATA, &hard);
    // The soft limit may not exceed the hard one, so a lower hard limit makes this test impossible
    // to set up.
    if (hard.rlim_max != RLIM_INFINITY && hard.rlim_max < rlim_t(limitKibibytes * 1024)) {
        GTEST_SKIP() << "the data limit cannot be set that high here";
    }
    QTemporaryDir root;
    const QString r = root.path();
    const auto status = [&r](quint64 dataKibibytes) {
        writeFile(r + "/proc/self/status", QStringLiteral("Name: test\nVmSize: 9 kB\nVmData:\t %1 kB\n")
                                               .arg(dataKibibytes).toUtf8());
    };
    // 4294967296 kB is 4 TiB, large enough that the data limit is the tighter bound at first.
    writeFile(r + "/proc/meminfo", "MemAvailable: 4294967296 kB\n");
    status(limitKibibytes - 1);
    ProcessInfo::FileSystemRootOverride override(r);
    // The limit applies to the real process for the rest of the test, so its distance from real
    // usage keeps the test's own allocations working.
    const SoftLimit limit(RLIMIT_DATA, rlim_t(limitKibibytes * 1024));
    // Usage is 1 kB below the limit, which leaves 1024 bytes.
    EXPECT_EQ(ProcessInfo::availableMemory(), 1024u) << "the data limit leaves less than the machine";

    status(limitKibibytes + 1);
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "usage over the limit: none left";

    writeFile(r + "/proc/meminfo", "MemAvailable: 0 kB\n");
    status(1);
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "the machine has less left than the limit";
}

TEST(ProcessInfo, AvailableMemoryIsUnknownWhenNothingCanBeRead) {
    QTemporaryDir root;
    ProcessInfo::FileSystemRootOverride override(root.path());
    // Unknown is reported as no value, which callers can tell apart from a known 0.
    EXPECT_EQ(ProcessInfo::availableMemory(), std::nullopt);
}

TEST(ProcessInfo, ReportsTheMachinesMemory) {
    EXPECT_GT(ProcessInfo::physicalMemory(), 0u);
    ASSERT_TRUE(ProcessInfo::availableMemory().has_value());
    EXPECT_GT(*ProcessInfo::availableMemory(), 0u);
}

TEST(SystemVersion, DefaultsTo18AndFollowsOverridesAndTheEnvironment) {
    // A value inherited from the caller's environment would hide the default.
    qunsetenv("KAVIRO_SYSTEM_VERSION");
    EXPECT_EQ(SystemVersion::current(), (SystemVersion{18, 0}));
    EXPECT_TRUE(SystemVersion::isAtLeast(17));
    {
        SystemVersion::Override version({16, 4});
        EXPECT_FALSE(SystemVersion::isAtLeast(17));
        EXPECT_TRUE(SystemVersion::isAtLeast(16, 4));
        {
            SystemVersion::Override inner({17, 0});
            EXPECT_TRUE(SystemVersion::isAtLeast(17));
        }
        // Leaving the inner scope brings back the outer override, not the default.
        EXPECT_EQ(SystemVersion::current().toString(), "16.4");
    }
    qputenv("KAVIRO_SYSTEM_VERSION", "17.2");
    EXPECT_EQ(SystemVersion::current(), (SystemVersion{17, 2}));
    qputenv("KAVIRO_SYSTEM_VERSION", "garbage");
    // The variable is read again after each change, and text that is not a version falls back to
    // the default.
    EXPECT_EQ(SystemVersion::current(), (SystemVersion{18, 0}));
    qunsetenv("KAVIRO_SYSTEM_VERSION");
}
