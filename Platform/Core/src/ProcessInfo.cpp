/*
 * Estimates how much memory the process may still take and reports the machine's physical memory.
 * The system's share comes from the control group limits or, when they give no figure, from the
 * machine's available memory; the process's own resource limits are worked out apart, and the
 * smaller figure wins. In the estimate an empty optional means unknown, while 0 means nothing is
 * left. The /proc and /sys files are read below a replaceable root, shared by the whole process.
 */
#include <Platform/ProcessInfo.h>

#include <QFile>
#include <QStringList>

#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace Platform {

namespace {

std::mutex& rootMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty by default, which leaves paths such as "/proc/meminfo" as they are. Callers hold
// `rootMutex()`.
QString& fileSystemRoot() {
    static QString root;
    return root;
}

QString rootPath() {
    std::lock_guard lock(rootMutex());
    return fileSystemRoot();
}

std::optional<QByteArray> readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Anything past 64 KiB is cut off.
    return file.read(64 * 1024);
}

std::optional<quint64> readNumber(const QString& path) {
    const auto content = readSmallFile(path);
    if (!content) {
        return std::nullopt;
    }
    bool ok = false;
    // Text such as "max" fails the conversion and counts as no number.
    const quint64 value = content->trimmed().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The unified (v2) hierarchy's line of /proc/self/cgroup is "0::<path>".
std::optional<QString> cgroupPath(const QString& root) {
    const auto content = readSmallFile(root + QStringLiteral("/proc/self/cgroup"));
    if (!content) {
        return std::nullopt;
    }
    for (const QByteArray& line : content->split('\n')) {
        if (line.startsWith("0::")) {
            return QString::fromUtf8(line.mid(3)).trimmed();
        }
    }
    return std::nullopt;
}

// The smallest headroom among the process's cgroup and its ancestors that have a limit
// ("max" in memory.max means none).
std::optional<quint64> cgroupHeadroom(const QString& root) {
    const auto path = cgroupPath(root);
    // With ".." the path could lead out of the cgroup folder.
    if (!path || path->contains(QStringLiteral(".."))) {
        return std::nullopt;
    }
    std::optional<quint64> headroom;
    // For "/a/b" the folders a/b, a and the hierarchy's root are read in turn. Limits of 500 and
    // 300 with 100 and 200 in use leave 400 and 100, so the answer is 100.
    QStringList parts = path->split(u'/', Qt::SkipEmptyParts);
    while (true) {
        const QString folder = root + QStringLiteral("/sys/fs/cgroup/") + parts.join(u'/');
        const auto limit = readNumber(folder + QStringLiteral("/memory.max"));
        const auto usage = readNumber(folder + QStringLiteral("/memory.current"));
        if (limit && usage) {
            // Usage above the limit counts as 0 left, since the unsigned difference would wrap to
            // a huge number.
            const quint64 free = *limit > *usage ? *limit - *usage : 0;
            headroom = headroom ? qMin(*headroom, free) : free;
        }
        if (parts.isEmpty()) {
            break;
        }
        parts.removeLast();
    }
    return headroom;
}

std::optional<quint64> memAvailable(const QString& root) {
    const auto content = readSmallFile(root + QStringLiteral("/proc/meminfo"));
    if (!content) {
        return std::nullopt;
    }
    for (const QByteArray& line : content->split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            // Runs of spaces collapse first, so "MemAvailable:   2048 kB" splits into three fields
            // and gives 2097152 bytes.
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool ok = false;
            const quint64 value = fields.value(1).toULongLong(&ok);
            if (!ok) {
                return std::nullopt;
            }
            const bool kibibytes = fields.value(2).toLower() == "kb";
            return kibibytes ? value * 1024 : value;
        }
    }
    return std::nullopt;
}

// A field of /proc/self/status in kB ("VmData:   1234 kB"), in bytes.
std::optional<quint64> statusBytes(const QByteArray& status, const QByteArray& field) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(field)) {
            bool ok = false;
            // The field name carries its colon, so the number follows directly; 1234 kB gives
            // 1263616 bytes.
            const quint64 kibibytes = line.mid(field.size()).simplified().split(' ').value(0).toULongLong(&ok);
            return ok ? std::optional(kibibytes * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// What the process's own limits leave it: the address space (RLIMIT_AS against VmSize) and
// the data segment (RLIMIT_DATA against VmData), the smaller headroom of the limits that are
// set. A host that limits itself (the thumbnailer) is out of memory long before the machine.
std::optional<quint64> processLimitHeadroom(const QString& root) {
    struct Limit {
        int resource;
        QByteArray usageField;
    };
    std::optional<QByteArray> status;
    std::optional<quint64> headroom;
    for (const Limit& limit : {Limit{RLIMIT_AS, "VmSize:"}, Limit{RLIMIT_DATA, "VmData:"}}) {
        rlimit value {};
        if (::getrlimit(limit.resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) {
            continue;
        }
        // Read at most once, and not at all while no limit is set. No headroom has been found yet
        // if this read fails, so returning loses nothing.
        if (!status) {
            status = readSmallFile(root + QStringLiteral("/proc/self/status"));
            if (!status) {
                return std::nullopt;
            }
        }
        const auto usage = statusBytes(*status, limit.usageField);
        if (!usage) {
            continue;
        }
        const quint64 free = quint64(value.rlim_cur) > *usage ? quint64(value.rlim_cur) - *usage : 0;
        headroom = headroom ? qMin(*headroom, free) : free;
    }
    return headroom;
}

} // namespace

// The machine's figure is asked for only when no cgroup gave one. With 300 MB left by the system
// and 200 MB by the process's limits the result is 200 MB; if one side is unknown, the other
// stands alone.
std::optional<quint64> ProcessInfo::availableMemory() {
    const QString root = rootPath();
    std::optional<quint64> system = cgroupHeadroom(root);
    if (!system) {
        system = memAvailable(root);
    }
    const std::optional<quint64> own = processLimitHeadroom(root);
    if (system && own) {
        return qMin(*system, *own);
    }
    return system ? system : own;
}

quint64 ProcessInfo::physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // `sysconf` reports failure as -1, which gives 0 here.
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
}

ProcessInfo::FileSystemRootOverride::FileSystemRootOverride(const QString& root) {
    std::lock_guard lock(rootMutex());
    // Restored by the destructor, so nested overrides must go in reverse order.
    m_previous = fileSystemRoot();
    fileSystemRoot() = root;
}

ProcessInfo::FileSystemRootOverride::~FileSystemRootOverride() {
    std::lock_guard lock(rootMutex());
    fileSystemRoot() = m_previous;
}

} // namespace Platform
