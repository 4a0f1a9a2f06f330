#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

namespace Platform {

/// Memory figures of the process.
class ProcessInfo {
public:
    /// Bytes the process may still use: the smallest headroom (memory.max minus
    /// memory.current, 0 when usage has reached the limit) of the process's cgroup v2 and its
    /// ancestors that have a limit; without any limit, MemAvailable of /proc/meminfo; and no
    /// more than the process's own limits leave it (RLIMIT_AS minus VmSize, RLIMIT_DATA minus
    /// VmData of /proc/self/status, for the limits that are set). Nothing when none of these
    /// can be read: an unknown figure, unlike a known 0 ("none left").
    /// Reads the files at every call. Any thread.
    static std::optional<quint64> availableMemory();

    /// Bytes of physical memory of the machine (sysconf); 0 when unknown. Any thread.
    static quint64 physicalMemory();

    /// Reads /proc and /sys below another root folder while it lives (tests).
    class FileSystemRootOverride {
    public:
        explicit FileSystemRootOverride(const QString& root);
        ~FileSystemRootOverride();
        FileSystemRootOverride(const FileSystemRootOverride&) = delete;
        FileSystemRootOverride& operator=(const FileSystemRootOverride&) = delete;

    private:
        QString m_previous;
    };
};

} // namespace Platform
