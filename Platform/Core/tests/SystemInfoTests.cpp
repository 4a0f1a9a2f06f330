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
    writeFile(r + "/proc/self/cgroup", "0::/user.slice/app\n");
    writeFile(r + "/proc/meminfo", "MemTotal: 1000 kB\nMemAvailable:     2048 kB\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.max", "max\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.current", "100\n");
    ProcessInfo::FileSystemRootOverride override(r);

    EXPECT_EQ(ProcessInfo::availableMemory(), 2048u * 1024) << "no limit: MemAvailable";

    writeFile(r + "/sys/fs/cgroup/user.slice/app/memory.max", "1000\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 900u);

    writeFile(r + "/sys/fs/cgroup/user.slice/memory.max", "700\n");
    writeFile(r + "/sys/fs/cgroup/user.slice/memory.current", "600\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 100u) << "an ancestor's limit is tighter";

    writeFile(r + "/sys/fs/cgroup/user.slice/memory.current", "800\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "usage over the limit: none left, a known figure";
}

// Sets the soft limit of `resource` for the test's length; the old one comes back after.
class SoftLimit {
public:
    SoftLimit(int resource, rlim_t value) : m_resource(resource) {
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

TEST(ProcessInfo, AvailableMemoryIsNoMoreThanTheProcesssOwnLimitsLeave) {
    rlimit hard {};
    getrlimit(RLIMIT_DATA, &hard);
    // A limit far above what the test uses, against a usage read from a status file.
    constexpr rlim_t tebibyte = rlim_t(1) << 40;
    if (hard.rlim_max != RLIM_INFINITY && hard.rlim_max < tebibyte) {
        GTEST_SKIP() << "the data limit cannot be set that high here";
    }
    QTemporaryDir root;
    const QString r = root.path();
    writeFile(r + "/proc/meminfo", "MemAvailable: 4294967296 kB\n");
    writeFile(r + "/proc/self/status", "Name: test\nVmSize: 9 kB\nVmData:\t 1073741823 kB\n");
    ProcessInfo::FileSystemRootOverride override(r);
    const SoftLimit limit(RLIMIT_DATA, tebibyte);
    EXPECT_EQ(ProcessInfo::availableMemory(), 1024u) << "the data limit leaves less than the machine";

    writeFile(r + "/proc/self/status", "VmData: 1073741825 kB\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "usage over the limit: none left";

    writeFile(r + "/proc/meminfo", "MemAvailable: 0 kB\n");
    writeFile(r + "/proc/self/status", "VmData: 1 kB\n");
    EXPECT_EQ(ProcessInfo::availableMemory(), 0u) << "the machine has less left than the limit";
}

TEST(ProcessInfo, AvailableMemoryIsUnknownWhenNothingCanBeRead) {
    QTemporaryDir root;
    ProcessInfo::FileSystemRootOverride override(root.path());
    EXPECT_EQ(ProcessInfo::availableMemory(), std::nullopt);
}

TEST(ProcessInfo, ReportsTheMachinesMemory) {
    EXPECT_GT(ProcessInfo::physicalMemory(), 0u);
    ASSERT_TRUE(ProcessInfo::availableMemory().has_value());
    EXPECT_GT(*ProcessInfo::availableMemory(), 0u);
}

TEST(SystemVersion, DefaultsTo18AndFollowsOverridesAndTheEnvironment) {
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
        EXPECT_EQ(SystemVersion::current().toString(), "16.4");
    }
    qputenv("KAVIRO_SYSTEM_VERSION", "17.2");
    EXPECT_EQ(SystemVersion::current(), (SystemVersion{17, 2}));
    qputenv("KAVIRO_SYSTEM_VERSION", "garbage");
    EXPECT_EQ(SystemVersion::current(), (SystemVersion{18, 0}));
    qunsetenv("KAVIRO_SYSTEM_VERSION");
}
